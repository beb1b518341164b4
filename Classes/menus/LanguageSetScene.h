// The language screen ("mLanguageLayer", opened by the settings page): a
// full-window page with the list of the languages the game offers, one
// LanguageListItem per row (each the child "content" of its cell), under a
// top bar with the title "language" and the back button "mBackBtn". Despite
// its name it is a layer on the running scene, not a scene.
//
// The page takes every touch on it: the top bar claims its own (so the list
// does not react under it) and the background the rest, so nothing of the
// screens below can be reached while it is open.
#pragma once

#include <functional>

#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchOneByOne;
class Node;
class Scale9Sprite;
}  // namespace engine

class ozkUITableView;

class LanguageSetScene : public engine::Layer {
public:
    using Callback = std::function<void(engine::Node*)>;

    static constexpr float kCellHeight = 100.0f;
    static constexpr float kTopBarHeight = 120.0f;
    static constexpr float kListBottom = 150.0f;

    static LanguageSetScene* create();

    // Run when the back button closes the screen.
    void setBackCallback(const Callback& callback) { backCallback_ = callback; }

    // Sound, back callback, removal (once).
    void onBackCallback(engine::Node* sender);
    // Fills the table's current cell with the row of its index.
    void _cellProcess(engine::Node* cell);

    ozkUITableView* getTableView() const { return tableView_.get(); }

    // Base behaviour, then initView (once).
    void onEnter() override;
    // Base behaviour, then the top bar's touch listener goes.
    void onExit() override;
    ~LanguageSetScene() override;

protected:
    friend class engine::Factory;
    LanguageSetScene() = default;

private:
    void initView();
    void listenOnTopBar();
    // The header title in the current language, shrunk to clear the icon.
    void fitHeader();

    engine::RefPtr<ozkUITableView> tableView_;
    engine::RefPtr<engine::Scale9Sprite> topBarMask_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> topBarListener_;
    Callback backCallback_;
    bool built_ = false;
    bool closed_ = false;
};

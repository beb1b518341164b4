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

#include "Classes/menus/MenuDialog.h"
#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"

namespace engine {
class EventListenerTouchOneByOne;
class Node;
class Scale9Sprite;
}  // namespace engine

class ozkUITableView;

class LanguageSetScene : public MenuDialog {
public:
    using Callback = std::function<void(engine::Node*)>;

    static constexpr float kCellHeight = 100.0f;
    static constexpr float kTopBarHeight = 120.0f;
    static constexpr float kListBottom = 150.0f;

    static LanguageSetScene* create();
    // A full-window layer.
    bool init() override;

    // Run when the back button closes the screen.
    void setBackCallback(const Callback& callback) { backCallback_ = callback; }

    // Sound, back callback, removal (once).
    void onBackCallback(engine::Node* sender);
    // Fills the table's current cell with the row of its index.
    void _cellProcess(engine::Node* cell);

    ozkUITableView* getTableView() const { return tableView_.get(); }

    // The base behaviour (the view is built first), then the top bar takes
    // its touches.
    void onEnter() override;
    // The top bar's touch listener goes, then the base behaviour.
    void onExit() override;
    ~LanguageSetScene() override;

protected:
    friend class engine::Factory;
    LanguageSetScene() = default;

    // The background, the list, the top bar and the back button.
    void buildView() override;
    // The header title in the current language, shrunk to clear the icon.
    void fitLabels() override;

private:
    void listenOnTopBar();

    engine::RefPtr<ozkUITableView> tableView_;
    engine::RefPtr<engine::Scale9Sprite> topBarMask_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> topBarListener_;
    Callback backCallback_;
};

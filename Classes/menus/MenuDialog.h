// The frame the modal dialogs of the menus share. The view is built when the
// dialog first enters the stage (so that its parts enter with it); while the
// dialog is on the stage its texts are fitted again after every language
// change; closing happens once: later close requests and the taps that would
// lead to one are ignored.
//
// The parts the dialogs are made of (title row, captioned buttons, close
// button) are in DialogParts.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {
class Scale9Sprite;
}  // namespace engine

class MenuDialog : public engine::Node {
public:
    // Builds the view on the first entry, then the base behaviour; from then
    // on until onExit, fitLabels follows every language change.
    void onEnter() override;
    // Stops following the language, then the base behaviour.
    void onExit() override;

    // Whether closeOnce has run.
    bool isClosed() const { return closed_; }

protected:
    MenuDialog() = default;
    ~MenuDialog() override;

    // The view, once, just before the dialog first enters the stage.
    virtual void buildView() = 0;
    // Keeps every text inside its box after a language change (the labels
    // take their new texts on the same notification; refreshing them here
    // as well makes the order of the observers irrelevant).
    virtual void fitLabels() {}

    // The first call runs `last` (the dialog stays alive until it returns)
    // and removes the dialog from its parent; later calls do nothing.
    void closeOnce(const std::function<void()>& last);

    // The full-window dimming mask behind the dialog (create_9scale_mask),
    // claiming every touch so that nothing below can be touched. Null when
    // the mask picture is missing.
    engine::Scale9Sprite* addTouchMask();

private:
    bool built_ = false;
    bool closed_ = false;
};

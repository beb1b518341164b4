// The aim-sensitivity dialog: edits the sensitivity step (-10..40, stored as
// "mSensitivityNum"), which GameData::getMovePosSc turns into the crosshair's
// movement factor 1.00..3.50. Three presets set steps 0, 10 and 20; a cursor
// dragged along the bar sets any step, 11.44 track points per step. The label
// under the cursor shows the factor. Confirming stores the step if it
// changed, calls the finish callback and closes the dialog.
//
// The view is built when the dialog enters the stage. Node names (children
// found by name): "mSensitivityLayer" (the dimming mask, root of the view),
// "bg1" (panel), "mXian" (track), "mXianBar" (fill), "mGuangBiao" (cursor),
// "mDiLabel", "mLabel" (factor text), three "mSongBtn" presets with tags 0..2
// each holding a "kuang" highlight frame, "dikuang" (the default badge).
#pragma once

#include <functional>

#include "Classes/menus/MenuDialog.h"
#include "engine/base/Factory.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class SensitivityDialog : public MenuDialog {
public:
    using Callback = std::function<void(SensitivityDialog*)>;

    static constexpr int kMinStep = -10;
    static constexpr int kMaxStep = 40;
    static constexpr float kTrackUnitsPerStep = 11.44f;
    // A drag starts within this distance around the cursor.
    static constexpr float kCursorGrabMargin = 40.0f;
    static constexpr int kNoPreset = 3;

    static SensitivityDialog* create();

    // Called once the dialog is confirmed, before it removes itself.
    void setFinishCallback(Callback callback) { finishCallback_ = std::move(callback); }

    // Shows the highlight frame of preset `index` only; kNoPreset hides all.
    void setBtn(int index);
    // Applies a change made through `sender` ("mLeft"/"mRight" step by one,
    // presets and the cursor have already set the step): clamps the step,
    // places the cursor and refreshes the label and the fill.
    void onSensitivityBtn(engine::Node* sender);
    // Fill = cursor x / track width x 100 %.
    void onXianBar();
    // Confirms: stores a changed step, calls the finish callback, closes.
    void onQuitCallback(engine::Node* sender);
    // A preset button (tag 0..2) pressed.
    void onPresetBtn(engine::Node* button);

    int getStep() const { return step_; }

    void onExit() override;

protected:
    friend class engine::Factory;
    SensitivityDialog() = default;

    // The view from the stored step.
    void buildView() override;
    // Keeps every text inside its panel, button or badge, in the current
    // language (also after a language change).
    void fitLabels() override;

private:
    engine::Node* findNode(const char* name) const;
    engine::Node* track() const;
    engine::Node* cursor() const;
    // The cursor's x on the track for a step.
    float cursorXForStep(int step) const;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    Callback finishCallback_;
    int step_ = -4;
    bool dragging_ = false;
};

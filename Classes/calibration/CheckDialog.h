// The latency calibration dialog ("mCheckLayer", opened by the settings
// page). It plays the current song and, on the song's clock, drops the chart
// entries of its first 20 seconds as blocks of the current skin towards the
// crosshair; each block fires the current gun's shot sound when it arrives.
// The arrows move the offset ("mCheckTime", seconds) by 0.01 within
// -1.00..5.00, and with it the blocks, until each shot sounds on its beat.
// Confirming stores a changed offset; the play layer then makes every block
// arrive at its chart time plus the offset.
//
// Blocks start at 0.4 x window height + speed x offset + speed x t for a
// chart time t, with speed = BPM x 10 points per second (1200 without a
// song), and fire when they fall to 0.4 x window height + 100. A round ends
// when every block has fired; the next starts 0.5 s later, the song again
// from its start.
//
// Node names: "timeSp" (plate) holding "timeLabel" ("%.2fS"), "mGuidexian"
// (the hit line), "mCrosshair", "mBlock%d" (the blocks, numbered by the
// chart entries taken), the arrows "mLeftBtn", "mRightBtn" and the confirm
// button "mOKBtn".
#pragma once

#include <string>
#include <vector>

#include "Classes/menus/MenuDialog.h"
#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"

class BlockAttribute;

namespace engine {
class Sprite;
}  // namespace engine

class CheckDialog : public MenuDialog {
public:
    static constexpr float kMinOffset = -1.0f;
    static constexpr float kMaxOffset = 5.0f;
    static constexpr float kOffsetStep = 0.01f;
    // Chart entries after this time (seconds) are not shown.
    static constexpr float kDemoSeconds = 20.0f;
    static constexpr float kRoundPause = 0.5f;
    // The hit height as a share of the window height, and how far above it
    // a block fires.
    static constexpr float kHitLine = 0.4f;
    static constexpr float kFireAbove = 100.0f;
    static constexpr float kWanderStep = 15.0f;
    static constexpr float kWanderRange = 20.0f;

    static CheckDialog* create();

    // Left arrow: 0.01 s less, down to -1.00.
    void onLeftCallback(engine::Node* sender);
    // Right arrow: 0.01 s more, up to 5.00.
    void onRightCallback(engine::Node* sender);
    // Stores a changed offset, then closes.
    void onOKCallback(engine::Node* sender);
    // Stops the music and removes the dialog (once).
    void onQuitCallback(engine::Node* sender);

    // The crosshair wanders: a move of up to 15 points each way in 1 s that
    // keeps it within 20 points of its home, then the next.
    void setTurn(engine::Node* node);
    // One round: the blocks of the chart's first 20 s and the song.
    void showGame(engine::Node* sender);
    // showGame, then updateBlock every frame.
    void updateStar(float dt);
    // Moves the blocks down by dt x speed; fires and removes those that
    // arrived; schedules the next round once none is left.
    void updateBlock(float dt);
    // Every block's height decreases by d x speed.
    void setBlockPos(float d);
    // The shot sound and the burst on the crosshair.
    void showTx();

    float getOffset() const { return offset_; }
    float getSpeed() const { return speed_; }
    float getBpm() const { return bpm_; }
    int getBlockCounter() const { return blockCounter_; }
    const std::string& getShotSound() const { return shotSound_; }

    // Stops every timer, then the base behaviour.
    void onExit() override;

protected:
    friend class engine::Factory;
    CheckDialog() = default;

    // Pauses the menu music, reads the offset and the current song, builds
    // the screen and starts the first round.
    void buildView() override;
    // Keeps the title, the hint and the button text inside the window and
    // their buttons.
    void fitLabels() override;

private:
    // The offset moves by `delta` (kept to whole hundredths) and the blocks
    // with it.
    void stepOffset(float delta);
    void showOffset();

    float offset_ = 0.12f;
    float speed_ = 1200.0f;
    float bpm_ = 120.0f;
    engine::Vec2 crosshairHome_;
    std::string shotSound_;
    int blockCounter_ = 0;
    int songId_ = 0;
    int musicId_ = 0;
    std::vector<engine::RefPtr<BlockAttribute>> chart_;
    std::vector<engine::RefPtr<engine::Sprite>> blocks_;
};

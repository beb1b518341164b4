// The modal panel that presents something the player has just received:
// a gun (a turning 3D model on an animated pedestal; kinds 0 and 2), or a
// block skin together with a song (kind 1, which also unlocks both). A main
// button and a close button report through the finish and quit callbacks;
// only the first tap on either counts.
//
// Callers name it "mGetGunDialog", add it to the running scene at z 1001,
// call initView, and pop its panel "mDi" in (scale 0 -> 1.1 -> 1.0 in
// 0.1 s steps, "mp3/tanchuang.mp3"). The main button hides the dialog and
// runs the finish callback, where the caller removes it; the close button
// runs the quit callback and removes the dialog itself.
//
// While hidden (prepared but not shown yet, or after the main tap) the
// dialog takes no touch.
//
// openNewGun does all of that for a gun just unlocked in the shop or the home
// gun picker.
#pragma once

#include <functional>

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

class GetGunDialog : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;

    // The three kinds of initView.
    static constexpr int kKindProgressGun = 0;  // gun earned on the game-over progress bar
    static constexpr int kKindGift = 1;         // skin and song gift
    static constexpr int kKindNewGun = 2;       // gun just unlocked in the shop or picker
    static constexpr const char* kName = "mGetGunDialog";
    static constexpr int kZOrder = 1001;
    // Auto-rotation of the model and the drag factor.
    static constexpr float kTurnDegreesPerSecond = 30.0f;
    static constexpr float kDragDegreesPerPoint = 0.2f;
    // The song the new-gun dialog's main button starts when the current song
    // names no song.
    static constexpr int kFallbackSongId = 88901;

    static GetGunDialog* create();
    bool init() override;

    // The new-gun dialog (kind 2) of `gunId` on the running scene, popped in
    // with its sound. Its main button makes the next unlocked song after the
    // current one current (the first catalog song when none follows,
    // kFallbackSongId when the current song is unknown), removes the dialog,
    // fetches the song first when its files are not on the device, and then
    // runs `play`; its close button only closes the dialog. Null (and nothing
    // opened) without a running scene or while one is open.
    static GetGunDialog* openNewGun(int gunId, const std::function<void()>& play);

    // Builds the panel: `id` is a gun (kinds 0, 2) or a skin (kind 1);
    // `songId` is the gift's song (kind 1 only).
    void initView(int id, int kind, int songId);

    void setFinishCallback(const Callback& callback) { finishCallback_ = callback; }
    void setQuitCallback(const Callback& callback) { quitCallback_ = callback; }

    // The close button.
    void onQuitCallback(engine::Ref* sender);
    // The main button.
    void onFinishCallback(engine::Ref* sender);
    // Per frame: unless a finger holds the model it turns about its vertical
    // axis by 30 degrees per second.
    void updateSprite3DRotate(float dt);

    bool isDragging() const { return dragging_; }
    bool isActive() const { return active_; }

    void onEnter() override;
    // Stops the rotation (and every other timer).
    void onExit() override;
    ~GetGunDialog() override;

protected:
    friend class engine::Factory;
    GetGunDialog() = default;

private:
    void addGunContent(engine::Node* panel, int gunId);
    void addGiftContent(engine::Node* panel, int skinId, int songId);
    void addButtons(engine::Node* panel);
    void turnModel(float degrees);
    // Runs `play` once the song's files are on the device (the download
    // screen fetches them first when they are not).
    static void startSong(int songId, const std::function<void()>& play);

    bool dragging_ = false;
    Callback finishCallback_;
    Callback quitCallback_;
    bool active_ = true;
};

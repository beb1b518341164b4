// The revive offer shown over the frozen game when the last life is lost.
// The player has 3 seconds (a draining bar and three tick marks) to take a
// revive: a free one on the first game, otherwise by watching a rewarded
// video. Taking it calls the confirm callback; declining, or letting the time
// run out, calls the dismiss callback. Each is called at most once per
// dialog, never both, and the dialog then removes itself. What a revive
// restores is the caller's business.
//
// Usage: create(), the two callbacks, setPercent(song progress), add it to
// the play layer, then initView(free).
#pragma once

#include <functional>
#include <string>

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

class GameReliveDialog : public engine::Node {
public:
    using Callback = std::function<void(GameReliveDialog*)>;

    static constexpr float kCountdownSeconds = 3.0f;
    static constexpr int kTickCount = 3;
    // Tick mark i (0 = leftmost) carries the tag kTickTagBase + i.
    static constexpr int kTickTagBase = 666;
    static constexpr float kVideoPollInterval = 0.5f;

    static GameReliveDialog* create();

    void setConfirmCallback(Callback callback) { confirmCallback_ = std::move(callback); }
    void setDismissCallback(Callback callback) { dismissCallback_ = std::move(callback); }
    // The song's progress percentage, for analytics.
    void setPercent(int percent) { percent_ = percent; }
    int getPercent() const { return percent_; }

    // Builds the dialog and starts the countdown; `free` offers the free
    // revive instead of the video.
    void initView(bool free);

    // Per frame while the countdown runs: drains the bar, sounds the ticks,
    // and declines when the time is up.
    void onCountingDown(float dt);
    // The video button: stops the countdown and starts a rewarded video.
    void onVideoBtnCallback(engine::Node* sender);
    // Every 0.5 s while the video runs: 3 revives, 4 resumes the countdown.
    void updateVideoCallback(float dt);
    // The decline area.
    void noBtnCallback(engine::Node* sender);
    // Declines once: the dismiss callback, then the dialog goes.
    void onCancelClick(engine::Node* sender);
    // The tick animation over a used mark.
    void addTimeArmature(engine::Node* mark);

    float getRemainingTime() const { return static_cast<float>(remainingTime_); }
    float getTotalTime() const { return totalTime_; }
    int getTicksLeft() const { return ticksLeft_; }
    bool isClosed() const { return closed_; }
    const std::string& getSongName() const { return songName_; }
    bool isCountingDown() const;
    bool isWaitingForVideo() const;

    void onExit() override;

protected:
    friend class engine::Factory;
    GameReliveDialog() = default;

private:
    void startCountdown();
    void stopCountdown();
    void onFreeBtnCallback();
    // The video revive's analytics values "song;timer;percent".
    std::string videoEventValues() const;
    void sendVideoEvent(const char* name) const;

    Callback dismissCallback_;
    Callback confirmCallback_;
    int percent_ = 0;
    // Seconds; kept in double precision so 180 frames of 1/60 s reach 0 on
    // the 180th frame.
    double remainingTime_ = kCountdownSeconds;
    float totalTime_ = kCountdownSeconds;
    int ticksLeft_ = kTickCount;
    // The choice has been reported (confirmed or declined).
    bool closed_ = false;
    std::string songName_;
};

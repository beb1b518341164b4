// The coin offer shown when gold runs short: 120 gold for watching a
// rewarded video. Opened by the top bar's gold plate and by purchases that
// lack gold, on the running scene as "mRewardCoins".
//
// The view is built when the offer enters the stage: a dimming mask that
// swallows every touch, the panel with the title "No_Diamond", the line
// "watch_ads  + 120", the breathing video button and the close button.
// Each rewarded video pays 120 gold through a coin burst that flies to the
// top bar's gold icon; the offer stays open until closed.
#pragma once

#include <functional>

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

class RewardCoins : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static constexpr int kRewardGold = 120;
    static constexpr int kCollectZOrder = 102;
    static constexpr float kPollSeconds = 0.5f;
    static constexpr const char* kPollKey = "RewardCoins.updateVideoCallback";

    static RewardCoins* create();
    bool init() override;

    void setBackCallback(const Callback& callback) { backCallback_ = callback; }

    // The video button: starts a rewarded video when none is pending and
    // polls its result every 0.5 s.
    void onGameCallback(engine::Ref* sender);
    // The close button; acts once: sound, back callback, removal.
    void onQuitCallback(engine::Ref* sender);
    // One poll of the video result: 4 stops, 3 pays 120 gold and stops.
    void updateVideoCallback(float dt);

    void onEnter() override;
    void onExit() override;

protected:
    friend class engine::Factory;
    RewardCoins() = default;

private:
    void initView();

    Callback backCallback_;
    bool closing_ = false;
    bool viewBuilt_ = false;
};

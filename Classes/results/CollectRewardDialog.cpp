/*
 * Plays a burst of coins that scatter from a start point, gather at an end point and then pay out
 * the reward. The creation step only stores the reward and default positions; initView builds the
 * coins and starts their timed actions. Each coin reports its arrival, the earlier ones through
 * onProcess and the last through onFinished, which credits the gold, announces it, runs the finish
 * callback and removes the dialog. Everything therefore hangs on the last coin completing its
 * sequence.
 */
#include "Classes/results/CollectRewardDialog.h"

#include <climits>
#include <vector>

#include "Classes/data/GameData.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/results/TopBarLayer.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Sprite.h"

namespace {

// Where the coins burst to, around the start point.
const engine::Vec2 kBurstOffsets[CollectRewardDialog::kOffsetCount] = {
    {-140.0f, 100.0f}, {-144.0f, -32.0f}, {-110.0f, -120.0f}, {30.0f, -150.0f}, {144.0f, -86.0f},
    {150.0f, 32.0f},   {116.0f, 138.0f},  {30.0f, 156.0f},    {-40.0f, 136.0f},
};

constexpr float kCoinStagger = 0.07f;
constexpr float kBurstSeconds = 0.3f;
// The two shares add up to 1.05, so a coin ends its drift slightly beyond its table offset.
constexpr float kBurstShare = 0.85f;
constexpr float kDriftShare = 0.2f;
constexpr float kDriftSeconds = 0.3f;
constexpr float kHoverSeconds = 0.03f;
constexpr float kFlySeconds = 0.3f;
constexpr float kVanishSeconds = 0.01f;
// Start plus span is 0.93 s, the moment a coin reaches the end point (0.3 + 0.3 + 0.03 + 0.3), so
// the twinkle fits inside the flight.
constexpr float kTwinkleStart = 0.62f;
constexpr float kTwinkleSpan = 0.31f;

int randomNumber() {
    // Never negative, which the remainders taken by the callers rely on.
    return engine::Random::getInstance()->integer(0, INT_MAX);
}

}  // namespace

CollectRewardDialog::CollectRewardDialog() = default;
CollectRewardDialog::~CollectRewardDialog() = default;

CollectRewardDialog* CollectRewardDialog::create(const LOTTERY_REWARD_TYPE& type, int count) {
    return engine::Factory::create<CollectRewardDialog>(
        [&](CollectRewardDialog& dialog) { return dialog.initWithReward(type, count); });
}

bool CollectRewardDialog::initWithReward(LOTTERY_REWARD_TYPE type, int count) {
    if (!Node::init()) return false;
    rewardType_ = type;
    rewardCount_ = count;
    const engine::Vec2 centre = perVec(0.5f, 0.5f);
    // The default end point lies 310 units from the start along y (560 - 250).
    initPos_ = centre + engine::Vec2(0.0f, -250.0f);
    endPos_ = centre + engine::Vec2(0.0f, -560.0f);
    return true;
}

void CollectRewardDialog::initView() {
    // Only the first call builds anything, so the positions, the delay and the background flag
    // must be set before it.
    if (started_) return;
    started_ = true;

    if (hasBgMarsk_) ozk_SwallowAllTouches(this);

    std::vector<engine::Vec2> offsets(std::begin(kBurstOffsets), std::end(kBurstOffsets));
    const int r = randomNumber();
    // Gives kMinCoins to kMinCoins + 2 coins. Each coin uses up one offset, so the largest count
    // must not exceed kOffsetCount, or the pick below would divide by zero.
    coinCount_ = r % 3 + kMinCoins;
    // The stored positions are converted because the coins are children of this node and are
    // placed in its coordinates.
    const engine::Vec2 start = convertToNodeSpace(initPos_);
    const engine::Vec2 end = convertToNodeSpace(endPos_);

    for (int i = 0; i < coinCount_; ++i) {
        const size_t pick = static_cast<size_t>(randomNumber()) % offsets.size();
        const engine::Vec2 offset = offsets[pick];
        // Removing the picked offset ensures that no two coins burst to the same table entry.
        offsets.erase(offsets.begin() + static_cast<std::ptrdiff_t>(pick));

        engine::Sprite* coin = ozk_CreateSprite(kCoinImage);
        coin->setPosition(start);
        coin->setOpacity(0);
        addChild(coin, 1, kCoinName);

        // The coin with index 2 starts 0.14 s after the base delay. All sequences are equally
        // long, so the highest index also arrives last.
        const float delay = delayTimes_ + kCoinStagger * static_cast<float>(i);
        const bool last = i == coinCount_ - 1;
        // With offset (-140, 100) the coin bursts to start + (-119, 85), drifts on to start +
        // (-147, 105), hovers and flies to the end point. The callback fires on arrival, before
        // the short fade-out.
        coin->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay),
            engine::Spawn::create(engine::FadeIn::create(kBurstSeconds),
                                  engine::MoveTo::create(kBurstSeconds, start + offset * kBurstShare)),
            engine::MoveBy::create(kDriftSeconds, offset * kDriftShare),
            engine::DelayTime::create(kHoverSeconds), engine::MoveTo::create(kFlySeconds, end),
            engine::CallFunc::create([this, last] {
                if (last) {
                    onFinished();
                } else {
                    onProcess();
                }
            }),
            engine::FadeOut::create(kVanishSeconds)));

        // One twinkle on the way: out over a/100 s, in over b/100 s.
        const float a = static_cast<float>(engine::Random::getInstance()->integer(4, 7)) / 100.0f;
        const float b = static_cast<float>(engine::Random::getInstance()->integer(4, 7)) / 100.0f;
        // Runs beside the movement. With a = b = 0.05 the pause is 0.16 s and the coin is visible
        // again 0.05 s before arrival; even at 0.07 each the pause stays positive, at 0.10 s.
        coin->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay + kTwinkleStart), engine::FadeOut::create(a),
            engine::DelayTime::create(kTwinkleSpan - a - 2.0f * b), engine::FadeIn::create(b)));
    }

    scheduleOnce([this](float dt) { onDelayPlaySound(dt); }, delayTimes_, "CollectRewardDialog.sound");
}

void CollectRewardDialog::onProcess() {
    if (processCallback_) {
        // The copy keeps the callable alive if it replaces or clears the stored one while running.
        Callback callback = processCallback_;
        callback(this);
    }
}

void CollectRewardDialog::onFinished() {
    // Guards the payment: a second call must not add the gold again.
    if (finished_) return;
    finished_ = true;
    // The finish callback or removeFromParent may release the last other reference, so this one
    // keeps the object alive until the method ends.
    engine::RefPtr<CollectRewardDialog> keep(this);
    // Only a gold reward of at least one coin pays and tells the top bar.
    if (rewardType_ == LOTTERY_REWARD_GOLD && rewardCount_ > 0) {
        GameData* data = GameData::getInstance();
        // The total is saved before the notification, so observers that read it see the new
        // amount. Without needSaveRewardResult_ the total stays as it is, but the notification
        // still goes out.
        if (needSaveRewardResult_) data->setGoldNum(data->getGoldNum() + rewardCount_);
        engine::NotificationCenter::getInstance()->postNotification(TopBarLayer::kUpdateGold);
    }
    if (finishCallback_) {
        // Runs after the payment and before the removal, so the callback sees the updated gold
        // while the dialog has not yet been removed here.
        Callback callback = finishCallback_;
        callback(this);
    }
    removeFromParent();
}

void CollectRewardDialog::onDelayPlaySound(float /*dt*/) {
    GameData::getInstance()->playEffect("mp3/gold.mp3");
}

// The animation that pays a reward: a handful of coins burst out of a start
// point, hover, and fly into the end point (the top bar's gold icon); each
// coin but the last reports progress on landing, the last one pays.
//
// Use: create(type, count), add it to a scene or dialog, set the positions
// and the delay as needed, then initView() to start. When the last coin
// lands: for gold (type 2) and a count above 0 the count is added to the
// player's gold (unless NeedSaveRewardResult is false) and "UpdateGold" is
// posted; any other reward pays and posts nothing. Then the finish callback
// runs and the dialog removes itself.
//
// InitPos and EndPos are world points (with the dialog's parent at the
// origin they are its own coordinates too).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/Factory.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
}

// Reward kinds of the collect animation; the game pays only gold.
enum LOTTERY_REWARD_TYPE : int32_t {
    LOTTERY_REWARD_GOLD = 2,
};

class CollectRewardDialog : public engine::Node {
public:
    using Callback = std::function<void(CollectRewardDialog*)>;

    // Coins of one burst: kMinCoins to kMinCoins + 2, at different offsets of
    // the nine.
    static constexpr int kMinCoins = 6;
    static constexpr int kOffsetCount = 9;
    static constexpr const char* kCoinImage = "song/gold2.png";
    static constexpr const char* kCoinName = "mRewardCoin";

    static CollectRewardDialog* create(const LOTTERY_REWARD_TYPE& type, int count);

    // Starts the burst (see the file comment).
    void initView();

    virtual LOTTERY_REWARD_TYPE getRewardType() const { return rewardType_; }
    virtual void setRewardType(LOTTERY_REWARD_TYPE type) { rewardType_ = type; }
    virtual int getRewardCount() const { return rewardCount_; }
    virtual void setRewardCount(int count) { rewardCount_ = count; }
    // While the dialog lives every touch is swallowed (default true).
    virtual bool getHasBgMarsk() const { return hasBgMarsk_; }
    virtual void setHasBgMarsk(bool mask) { hasBgMarsk_ = mask; }
    // False plays the animation and posts "UpdateGold" without paying.
    virtual bool getNeedSaveRewardResult() const { return needSaveRewardResult_; }
    virtual void setNeedSaveRewardResult(bool save) { needSaveRewardResult_ = save; }
    // Default: the window centre + (0, -250).
    virtual const engine::Vec2& getInitPos() const { return initPos_; }
    virtual void setInitPos(const engine::Vec2& pos) { initPos_ = pos; }
    // Default: the window centre + (0, -560).
    virtual const engine::Vec2& getEndPos() const { return endPos_; }
    virtual void setEndPos(const engine::Vec2& pos) { endPos_ = pos; }
    // Seconds before the first coin (default 0).
    virtual float getDelayTimes() const { return delayTimes_; }
    virtual void setDelayTimes(float seconds) { delayTimes_ = seconds; }

    void setFinishCallback(const Callback& callback) { finishCallback_ = callback; }
    void setProcessCallback(const Callback& callback) { processCallback_ = callback; }

    // A coin but the last has landed.
    void onProcess();
    // The last coin has landed: pay, post, finish callback, remove.
    void onFinished();
    // "mp3/gold.mp3".
    void onDelayPlaySound(float dt);

    // The number of coins of the running burst (0 before initView).
    int getCoinCount() const { return coinCount_; }

    ~CollectRewardDialog() override;

protected:
    friend class engine::Factory;
    CollectRewardDialog();
    bool initWithReward(LOTTERY_REWARD_TYPE type, int count);

private:
    LOTTERY_REWARD_TYPE rewardType_ = LOTTERY_REWARD_GOLD;
    int rewardCount_ = 0;
    bool hasBgMarsk_ = true;
    bool needSaveRewardResult_ = true;
    engine::Vec2 initPos_;
    engine::Vec2 endPos_;
    float delayTimes_ = 0.0f;
    Callback finishCallback_;
    Callback processCallback_;
    int coinCount_ = 0;
    bool started_ = false;
    bool finished_ = false;
};

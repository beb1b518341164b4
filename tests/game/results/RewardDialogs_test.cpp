// The coin burst that pays a reward, and the coin offer that grants 120 gold
// for a rewarded video.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "Classes/results/CollectRewardDialog.h"
#include "Classes/results/RewardCoins.h"
#include "ResultsTestEnv.h"
#include "engine/scene/Armature.h"

namespace resultstest {
namespace {

// Plays the burst and the offer frame by frame and checks where the coins go, which callbacks run
// and what reaches the gold total, the store and the notifications. burst() only creates and
// attaches the dialog; the test sets positions, delay or the save flag and then calls initView. In
// the offer, a press shows a simulated advert, a repeating poll picks up its answer, and a watched
// video ends in coins and gold. The nine offsets are the places around the start point that a coin
// may fly out to.
const engine::Vec2 kOffsets[9] = {{-140, 100}, {-144, -32}, {-110, -120}, {30, -150}, {144, -86},
                                  {150, 32},   {116, 138},  {30, 156},    {-40, 136}};

class RewardDialogsTest : public ResultsTest {
protected:
    // The scene holds the dialog, which takes itself off when the burst ends. A test that looks at
    // it after that needs its own reference.
    CollectRewardDialog* burst(LOTTERY_REWARD_TYPE type, int count) {
        CollectRewardDialog* dialog = CollectRewardDialog::create(type, count);
        dialog->setFinishCallback([this](CollectRewardDialog*) { ++finishes_; });
        dialog->setProcessCallback([this](CollectRewardDialog*) { ++processes_; });
        scene_->addChild(dialog, 500, "mCollect");
        return dialog;
    }
    int finishes_ = 0;
    int processes_ = 0;
};

TEST_F(RewardDialogsTest, EveryBurstUsesSixToEightCoinsAtDistinctOffsets) {
    start();
    std::set<int> counts;
    // Fixed seeds make the random choices repeatable. Twelve of them are enough for 6, 7 and 8
    // coins each to turn up, which the last check of this test relies on.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::getInstance()->seed(seed);
        CollectRewardDialog* dialog = burst(LOTTERY_REWARD_GOLD, 10);
        // This local hides the fixture's start() for the rest of the loop body.
        const engine::Vec2 start(300.0f, 500.0f);
        dialog->setInitPos(start);
        dialog->setEndPos(start);  // the farthest point of each coin is then its burst offset
        dialog->initView();
        const int coins = dialog->getCoinCount();
        EXPECT_GE(coins, 6);
        EXPECT_LE(coins, 8);
        counts.insert(coins);

        std::map<engine::Node*, engine::Vec2> farthest;
        // The loop condition still asks the dialog for its parent after the burst has removed
        // itself, so it must outlive the scene's reference.
        engine::RefPtr<CollectRewardDialog> keep(dialog);
        while (dialog->getParent() != nullptr) {
            for (engine::Node* coin : dialog->getChildren()) {
                const engine::Vec2 d = coin->getPosition() - start;
                // A coin seen for the first time gets a zero offset here, so even one that has not
                // moved yet is entered and the map's size counts the coins.
                engine::Vec2& best = farthest[coin];
                if (d.x * d.x + d.y * d.y > best.x * best.x + best.y * best.y) best = d;
            }
            step();
        }
        ASSERT_EQ(static_cast<int>(farthest.size()), coins);
        std::set<int> used;
        for (const auto& [coin, d] : farthest) {
            int match = -1;
            for (int k = 0; k < 9; ++k) {
                // For example, the offset (-140, 100) is reached at (-147, 105). The offsets lie
                // far more than the tolerance apart, so at most one can match.
                const engine::Vec2 expected = kOffsets[k] * 1.05f;  // 0.85 out, 0.2 drift
                if (std::fabs(d.x - expected.x) < 0.05f && std::fabs(d.y - expected.y) < 0.05f) match = k;
            }
            EXPECT_GE(match, 0) << "coin went to (" << d.x << ", " << d.y << ")";
            used.insert(match);
        }
        // Two coins on the same offset would collapse into one entry and make the set smaller than
        // the coin count.
        EXPECT_EQ(static_cast<int>(used.size()), coins);
        // Each coin but the last reports progress, and the last one reports the finish instead: 7
        // coins give 6 and 1.
        EXPECT_EQ(processes_, coins - 1);
        EXPECT_EQ(finishes_, 1);
        // The fixture lives through all twelve bursts, so the counters are cleared by hand.
        processes_ = 0;
        finishes_ = 0;
    }
    EXPECT_EQ(counts.size(), 3u);  // all three counts occur
}

// goldGain is what comes on top of the 10 in the store, and posts counts the "UpdateGold"
// notifications. The two are separate: an unsaved burst still posts, while an amount of 0 or
// another reward type does neither. The finish callback runs in every case.
struct PayCase {
    const char* name;
    LOTTERY_REWARD_TYPE type;
    int count;
    bool save;
    int goldGain;
    int posts;
};

TEST_F(RewardDialogsTest, LastCoinPaysPostsAndFinishes) {
    const PayCase cases[] = {
        {"gold is paid", LOTTERY_REWARD_GOLD, 50, true, 50, 1},
        {"not saved: animation and post only", LOTTERY_REWARD_GOLD, 50, false, 0, 1},
        {"nothing to pay", LOTTERY_REWARD_GOLD, 0, true, 0, 0},
        {"not gold", static_cast<LOTTERY_REWARD_TYPE>(1), 50, true, 0, 0},
    };
    for (const PayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before start(), which builds the game data anew from the store. This also undoes
        // the gold paid by the previous row.
        store()->setIntegerForKey("Gold", 10);
        start();
        CollectRewardDialog* dialog = burst(c.type, c.count);
        dialog->setNeedSaveRewardResult(c.save);
        dialog->setDelayTimes(0.5f);
        dialog->initView();
        stepSeconds(0.5);
        EXPECT_EQ(finishes_, 0);
        EXPECT_EQ(countOf(takeEffects(), "mp3/gold.mp3"), 1);  // after the delay
        stepSeconds(2.0);
        EXPECT_EQ(finishes_, 1);
        EXPECT_EQ(scene_->getChildByName("mCollect"), nullptr);
        // The total in memory and the stored one must agree, 60 for the paid row and 10 for the
        // others.
        EXPECT_EQ(data()->getGoldNum(), 10 + c.goldGain);
        EXPECT_EQ(store()->getIntegerForKey("Gold"), 10 + c.goldGain);
        EXPECT_EQ(goldPosts_, c.posts);
        // start() clears the post counters but not this one.
        finishes_ = 0;
    }
}

TEST_F(RewardDialogsTest, BurstSwallowsTouchesWhileItLives) {
    start();
    int below = 0;
    countTouches(scene_, &below);
    CollectRewardDialog* dialog = burst(LOTTERY_REWARD_GOLD, 5);
    dialog->initView();
    tap(engine::Vec2(100.0f, 100.0f));
    EXPECT_EQ(below, 0);
    // By now the burst has removed itself, so the same tap reaches the counter below.
    stepSeconds(2.0);
    tap(engine::Vec2(100.0f, 100.0f));
    EXPECT_EQ(below, 1);
}

// --- the coin offer ---------------------------------------------------------------

class RewardCoinsTest : public ResultsTest {
protected:
    RewardCoins* openOffer() {
        RewardCoins* offer = RewardCoins::create();
        offer->setBackCallback([this](engine::Ref*) { ++backs_; });
        scene_->addChild(offer, 2001, "mRewardCoins");
        step();
        return offer;
    }
    int backs_ = 0;
};

TEST_F(RewardCoinsTest, CloseActsOnce) {
    start();
    RewardCoins* offer = openOffer();
    // The first close removes the offer from the scene; the second call needs it still alive.
    engine::RefPtr<RewardCoins> keep(offer);
    MySprite* close = dynamic_cast<MySprite*>(find(offer, "mDi/mCloseBtn"));
    ASSERT_NE(close, nullptr);
    takeEffects();
    offer->onQuitCallback(close);
    offer->onQuitCallback(close);
    EXPECT_EQ(backs_, 1);
    EXPECT_EQ(countOf(takeEffects(), "mp3/btn.mp3"), 1);
    EXPECT_EQ(scene_->getChildByName("mRewardCoins"), nullptr);
}

// The pointing arrow stays right of the video button's icon and text all
// through its motion.
TEST_F(RewardCoinsTest, ThePointingArrowLeavesTheVideoTextFree) {
    start();
    RewardCoins* offer = openOffer();
    engine::Node* video = find(offer, "mDi/mVideoBtn");
    ASSERT_NE(video, nullptr);
    engine::Node* label = video->getChildByName("mVideoLabel");
    auto* arrow = dynamic_cast<engine::Armature*>(video->getChildByName("mBtnArmature"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(arrow, nullptr);
    // worldBox() reads the node without a null check, so the picture has to exist before the loop
    // measures it.
    ASSERT_NE(arrow->getBoneDisplay("body"), nullptr);
    // The arrow's picture has its tip at its top-left corner.
    float closest = 1e9f;
    for (int frame = 0; frame < 45; ++frame) {
        step();
        // The gap is the arrow's left edge minus the label's right edge, negative once they
        // overlap. The smallest gap over all 45 frames is kept, because the arrow moves and a
        // single frame could miss the overlap.
        closest =
            std::min(closest, worldBox(arrow->getBoneDisplay("body")).getMinX() - worldBox(label).getMaxX());
    }
    EXPECT_GE(closest, 0.0f);
}

TEST_F(RewardCoinsTest, EachWatchedVideoPaysOneHundredTwenty) {
    store()->setIntegerForKey("Gold", 5);
    start();
    RewardCoins* offer = openOffer();
    MySprite* video = dynamic_cast<MySprite*>(find(offer, "mDi/mVideoBtn"));
    ASSERT_NE(video, nullptr);
    EXPECT_NE(video->getChildByName("mBtnArmature"), nullptr);  // the pointing arrow

    // The second round shows that the offer can be used again after a payment: 5 becomes 125, then
    // 245.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        tap(centreOf(video));
        step();
        // The advert answers after 1 s, the poll sees it within 0.5 s, the
        // coins land within 1.5 s more.
        stepSeconds(3.0);
        EXPECT_EQ(data()->getGoldNum(), 5 + 120 * round);
        EXPECT_EQ(scene_->getChildByName("mRewardCoins"), offer);  // the offer stays
    }
    const std::vector<engine::JavaCall> shown = callsOf("showRewardedAd");
    // Stops the test here if an advert is missing, before the list is indexed.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].args[0].s, "SHOW_DIAMOND");
    EXPECT_EQ(goldPosts_, 2);
}

TEST_F(RewardCoinsTest, CancelledVideoOnlyStopsThePoll) {
    java_->setAdsMode(engine::SimulatedJava::AdsMode::Canceled);
    store()->setIntegerForKey("Gold", 5);
    start();
    RewardCoins* offer = openOffer();
    offer->onGameCallback(nullptr);
    EXPECT_TRUE(offer->isScheduled(RewardCoins::kPollKey));
    EXPECT_NE(scene_->getChildByName("mVideoMcSp"), nullptr);
    // Long enough for the advert's answer after 1 s and the next poll within 0.5 s. The poll and
    // the waiting node must both be gone by then, with no gold paid.
    stepSeconds(2.0);
    EXPECT_FALSE(offer->isScheduled(RewardCoins::kPollKey));
    EXPECT_EQ(scene_->getChildByName("mVideoMcSp"), nullptr);
    EXPECT_EQ(data()->getGoldNum(), 5);
    EXPECT_EQ(scene_->getChildByName("mRewardCoins"), offer);
}

TEST_F(RewardCoinsTest, ASecondTapWhileAVideoIsPendingStartsNothing) {
    java_->setAdsMode(engine::SimulatedJava::AdsMode::None);  // never loads
    start();
    RewardCoins* offer = openOffer();
    offer->onGameCallback(nullptr);
    offer->onGameCallback(nullptr);
    // The first request never gets an answer, so it is still pending at the second press, which
    // must not send another.
    EXPECT_EQ(callsOf("requestRewardedAds").size(), 1u);
}

}  // namespace
}  // namespace resultstest

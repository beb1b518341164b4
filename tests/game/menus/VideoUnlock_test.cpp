/*
 * Drives VideoUnlock on a node of a running empty scene, with the Java bridge recorded so that a
 * shown video appears as a call. A successful start takes the one video request held in GameData
 * and schedules a poll on the owner under the given key. The tests then store a result in
 * GameData, as the advert callback would, and ended reports it, stops the poll and frees the
 * request.
 */
#include "Classes/menus/VideoUnlock.h"

#include <gtest/gtest.h>

#include <string>

#include "Classes/data/GameData.h"
#include "tests/support/GameTestEnv.h"

namespace {

constexpr const char* kKey = "test.videoPoll";

class VideoUnlockTest : public gametest::GameTest {
protected:
    VideoUnlockTest() : GameTest("videounlock", 1) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        scene_ = gametest::runEmptyScene();
        owner_ = engine::Node::create();
        scene_->addChild(owner_);
        forgetRecords();
    }

    bool start() {
        return VideoUnlock::start(
            owner_, kKey, 0.5f, [this](float) { ++polls_; }, "SHOP_SKIN_VIDEO", "unlockblock", "homepage");
    }
    // The recorded calls are taken, not just read, so a second count covers only what happened
    // since the first.
    int videosShown() {
        int n = 0;
        for (const engine::JavaCall& c : java_->takeCalls()) n += c.method == "showRewardedAd";
        return n;
    }

    engine::Node* owner_ = nullptr;
    int polls_ = 0;
};

TEST_F(VideoUnlockTest, AVideoIsShownAndPolledOnlyWhileTheRequestIsFree) {
    ASSERT_TRUE(start());
    EXPECT_EQ(videosShown(), 1);
    EXPECT_TRUE(owner_->isScheduled(kKey));
    // At 0.5 s a poll falls at 0.5 s and 1.0 s; the extra 0.05 s keeps the second off the
    // boundary.
    stepSeconds(1.05);
    EXPECT_EQ(polls_, 2);

    // The one request is taken: a second button shows nothing.
    engine::Node* other = engine::Node::create();
    scene_->addChild(other);
    EXPECT_FALSE(VideoUnlock::start(
        other, "other", 0.5f, [](float) {}, "HOME_GUN_VIDEO", "unlockgun", "homepage"));
    EXPECT_FALSE(other->isScheduled("other"));
    EXPECT_EQ(videosShown(), 0);
    EXPECT_FALSE(VideoUnlock::start(
        nullptr, "none", 0.5f, [](float) {}, "HOME_GUN_VIDEO", "unlockgun", "homepage"));
}

TEST_F(VideoUnlockTest, APollEndsOnceTheResultHasCome) {
    const struct {
        int result;
        bool rewarded;
    } cases[] = {{GameData::kVideoRewarded, true}, {GameData::kVideoNoReward, false}};
    for (const auto& c : cases) {
        // The second round can start only because the first round's end freed the request.
        ASSERT_TRUE(start()) << c.result;
        // Starts as the opposite of the expected value, so the check below passes only if ended
        // writes it.
        bool rewarded = !c.rewarded;
        EXPECT_FALSE(VideoUnlock::ended(owner_, kKey, &rewarded)) << c.result;  // still on
        EXPECT_TRUE(owner_->isScheduled(kKey)) << c.result;

        data()->setVideoCallbackNum(c.result);
        EXPECT_TRUE(VideoUnlock::ended(owner_, kKey, &rewarded)) << c.result;
        EXPECT_EQ(rewarded, c.rewarded) << c.result;
        EXPECT_FALSE(owner_->isScheduled(kKey)) << c.result;
        // The request is free again for the next button.
        EXPECT_TRUE(data()->getIsVideoMcAllowed()) << c.result;
        // The result is used up: an end is reported once.
        EXPECT_FALSE(VideoUnlock::ended(owner_, kKey, &rewarded)) << c.result;
    }
}

}  // namespace

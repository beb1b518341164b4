/*
 * Takes rewarded videos from request to result against a simulated Java side. A request first adds
 * a touch blocker with addVideoMc, then showVideo either shows a loaded advert or waits for one
 * behind a progress overlay. The outcome lands in the video callback number, which the tests read
 * after stepping time by hand. removeVideoMc sets that number back to pending and frees the way
 * for the next request. Where a test needs a Java report out of turn, it sends one through the
 * callback registry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/java/NativeCallbacks.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/NotificationCenter.h"
#include "tests/support/AdsTestEnv.h"

namespace {

using adstest::AdsTest;
using engine::JavaValue;
using engine::SimulatedJava;

const std::string kPrefix = "Java_cn_kelpmoor_toolkit_AdmobLibrary_";

class RewardedVideo : public AdsTest {
protected:
    // What the Java side answers to "is a rewarded advert loaded?".
    void rewardedLoaded(bool loaded) {
        java_->setAnswer(adstest::kAdmob, "isRewardedAdLoaded", JavaValue::ofBool(loaded));
    }
    static bool report(const char* method) {
        return engine::NativeCallbacks::getInstance()->invoke(kPrefix + method, {});
    }
    engine::Node* child(const char* name) const { return scene_->getChildByName(name); }

    // Opens a video request as a screen does.
    void startVideo() {
        // A failed assertion returns from this helper only: showVideo is skipped, but the calling
        // test runs on.
        ASSERT_TRUE(data()->addVideoMc());
        data()->showVideo("INTERPAGE_REVIVE", "revive", "gamepage");
    }
};

TEST_F(RewardedVideo, AWatchedVideoEarnsTheReward) {
    engine::AudioEngine::getInstance()->playBackgroundMusic("mp3/btn.mp3", true);
    // Drains the events of starting the music, so that those read later come from the video.
    engine::AudioEngine::getInstance()->takeEvents();
    startVideo();

    EXPECT_EQ(takeEvents(),
              (std::vector<std::string>{"ad_reward_shouldshow|type;placement|revive;gamepage"}));
    const std::vector<engine::JavaCall> shows = takeCalls(adstest::kAdmob, "showRewardedAd");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].args[0].s, "INTERPAGE_REVIVE");
    // Searches for the pause among the audio events instead of fixing the whole list, so other
    // operations may be recorded beside it.
    bool paused = false;
    for (const engine::AudioEvent& e : engine::AudioEngine::getInstance()->takeEvents()) {
        paused |= e.op == "pauseMusic";
    }
    EXPECT_TRUE(paused);
    EXPECT_EQ(child(VideoAdsHandler::kProgressDialogName), nullptr);  // it was loaded: no waiting

    // One frame short of the 60 that make up 1.0 s, so the result must still be pending.
    step(59);
    EXPECT_EQ(data()->getVideoCallbackNum(), GameData::kVideoPending);
    step(1);  // the Java side reports 1.0 s after the show
    EXPECT_EQ(data()->getVideoCallbackNum(), GameData::kVideoRewarded);

    // One video, one result: later reports change nothing.
    report("onRewardedAdCanceled");
    report("onRewardedAdViewed");
    EXPECT_EQ(data()->getVideoCallbackNum(), GameData::kVideoRewarded);

    data()->removeVideoMc();
    EXPECT_EQ(data()->getVideoCallbackNum(), GameData::kVideoPending);
    EXPECT_EQ(child(GameData::kVideoMcName), nullptr);
    EXPECT_TRUE(data()->addVideoMc());
}

TEST_F(RewardedVideo, AVideoClosedEarlyEarnsNothing) {
    java_->setAdsMode(SimulatedJava::AdsMode::Canceled);
    startVideo();
    step(60);
    EXPECT_EQ(data()->getVideoCallbackNum(), GameData::kVideoNoReward);
    report("onRewardedAdViewed");  // too late: the video already ended
    EXPECT_EQ(data()->getVideoCallbackNum(), GameData::kVideoNoReward);
}

// Whichever way the advert ends, the music it paused comes back (when the
// sound is on) and a song in play is told to stay paused, as on a return to
// the foreground.
TEST_F(RewardedVideo, TheMusicResumesWhenTheAdvertCloses) {
    struct Case {
        SimulatedJava::AdsMode mode;
        bool soundOn;
        bool resumed;
    };
    // The way the advert ends makes no difference to the music; only the sound setting does. With
    // the sound off, the music stays paused.
    const Case cases[] = {{SimulatedJava::AdsMode::Viewed, true, true},
                          {SimulatedJava::AdsMode::Canceled, true, true},
                          {SimulatedJava::AdsMode::Viewed, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soundOn ? (c.mode == SimulatedJava::AdsMode::Viewed ? "viewed" : "cancelled")
                               : "muted");
        java_->setAdsMode(c.mode);
        data()->setIsVoiceEnable(c.soundOn);
        int stopGames = 0;
        engine::NotificationCenter::getInstance()->addObserver(
            this, [&stopGames](engine::Ref*) { ++stopGames; }, "StopGame");
        engine::AudioEngine* audio = engine::AudioEngine::getInstance();
        audio->playBackgroundMusic("mp3/btn.mp3", true);
        startVideo();
        EXPECT_TRUE(audio->getMusicState().paused);
        step(60);
        // Checks only that the video has ended, because viewed and cancelled adverts leave
        // different numbers.
        EXPECT_NE(data()->getVideoCallbackNum(), GameData::kVideoPending);
        EXPECT_EQ(audio->getMusicState().paused, !c.resumed);
        // Expected once in the muted case too, although no music resumes there.
        EXPECT_EQ(stopGames, 1);
        // The observer holds a reference to this round's stopGames, so it has to go before the
        // round ends; otherwise the next round's notification would write to a dead variable.
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        // Without this the blocker would still be up in the next round, and addVideoMc would
        // refuse the request.
        data()->removeVideoMc();
        audio->stopBackgroundMusic();
    }
}

TEST_F(RewardedVideo, TheRequestBlocksTouchesAndASecondRequestFor10Seconds) {
    int below = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // The comma expression counts the touch and then returns true to claim it. The listener sits
    // on the scene, beneath the blocker, so it counts only touches that the blocker lets through.
    listener->onTouchBegan = [&below](engine::Touch*, engine::Event*) { return ++below, true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  scene_);

    ASSERT_TRUE(data()->addVideoMc());
    engine::Node* blocker = child(GameData::kVideoMcName);
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->getLocalZOrder(), GameData::kVideoMcZOrder);
    // Fully transparent, yet it must still take touches over the whole 720 x 1280 view, which the
    // two taps near opposite corners try out.
    EXPECT_EQ(blocker->getOpacity(), 0);
    const engine::Rect box = blocker->getBoundingBox();
    EXPECT_NEAR(box.size.width, 720, 0.01);
    EXPECT_NEAR(box.size.height, 1280, 0.01);
    step();
    tap(engine::Vec2(5, 5));
    tap(engine::Vec2(715, 1275));
    EXPECT_EQ(below, 0);

    // A double tap starts one video only.
    EXPECT_FALSE(data()->addVideoMc());
    // The waits add up to 10.1 s, passing the limit between them. The refused requests must not
    // restart the timer, or the blocker would still be there at the end.
    stepSeconds(9.9);
    EXPECT_FALSE(data()->addVideoMc());
    EXPECT_NE(child(GameData::kVideoMcName), nullptr);
    stepSeconds(0.2);
    EXPECT_EQ(child(GameData::kVideoMcName), nullptr);
    tap(engine::Vec2(5, 5));
    // Also shows that the listener works, so the earlier zero was the blocker's doing.
    EXPECT_EQ(below, 1);
    EXPECT_TRUE(data()->addVideoMc());
}

TEST_F(RewardedVideo, NoAdvertWithin5SecondsGivesNoRewardAndAnAlert) {
    rewardedLoaded(false);
    startVideo();
    // The order matters: the loaded query comes first, and only its negative answer leads to a
    // load request. No show is attempted yet.
    EXPECT_EQ(takeAdvertMethods(), (std::vector<std::string>{"isRewardedAdLoaded", "requestRewardedAds"}));
    engine::Node* overlay = child(VideoAdsHandler::kProgressDialogName);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getLocalZOrder(), VideoAdsHandler::kProgressDialogZOrder);

    // The checks at 4.9 s and 5.2 s bracket the 5 s limit without depending on the exact frame.
    stepSeconds(4.9);
    EXPECT_EQ(data()->getVideoCallbackNum(), GameData::kVideoPending);
    stepSeconds(0.3);
    EXPECT_EQ(data()->getVideoCallbackNum(), GameData::kVideoNoReward);
    EXPECT_EQ(child(VideoAdsHandler::kProgressDialogName), nullptr);
    const std::vector<engine::JavaCall> alerts = takeCalls("cn/kelpmoor/toolkit/FunctionLibrary", "alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].args[0].s, "No video is available right now. Please try again later.");

    // An advert that loads after the time-out is not shown.
    rewardedLoaded(true);
    report("onRewardedAdLoadedFinish");
    EXPECT_TRUE(takeCalls(adstest::kAdmob, "showRewardedAd").empty());
    EXPECT_EQ(data()->getVideoCallbackNum(), GameData::kVideoNoReward);
}

TEST_F(RewardedVideo, AnAdvertLoadedWhileWaitingIsShown) {
    rewardedLoaded(false);
    startVideo();
    stepSeconds(2.0);
    // The answer has to change before the report, because the report leads to a fresh query; a
    // "no" at that point ends the video without a reward.
    rewardedLoaded(true);
    report("onRewardedAdLoadedFinish");
    EXPECT_EQ(child(VideoAdsHandler::kProgressDialogName), nullptr);
    EXPECT_EQ(takeCalls(adstest::kAdmob, "showRewardedAd").size(), 1u);
    // The second counts from the show, not from the request, which is 3.0 s old by now.
    stepSeconds(1.0);
    EXPECT_EQ(data()->getVideoCallbackNum(), GameData::kVideoRewarded);
    stepSeconds(5.0);  // the overlay's time-out is gone with it
    EXPECT_TRUE(takeCalls("cn/kelpmoor/toolkit/FunctionLibrary", "alert").empty());
    EXPECT_EQ(data()->getVideoCallbackNum(), GameData::kVideoRewarded);
}

TEST_F(RewardedVideo, AnAdvertGoneWhenShownGivesNoReward) {
    rewardedLoaded(false);
    startVideo();
    report("onRewardedAdLoadedFinish");  // says loaded, but the query still answers no
    EXPECT_EQ(data()->getVideoCallbackNum(), GameData::kVideoNoReward);
    EXPECT_TRUE(takeCalls(adstest::kAdmob, "showRewardedAd").empty());
    // Both callbacks must be gone even though no advert ran, so that a later report cannot act on
    // this finished request.
    EXPECT_FALSE(MobileAdsLibrary::getInstance()->hasRewardedAdViewedCallback());
    EXPECT_FALSE(MobileAdsLibrary::getInstance()->hasRewardedAdLoadedCallback());
}

}  // namespace

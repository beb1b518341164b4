#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/java/NativeCallbacks.h"
#include "tests/support/AdsTestEnv.h"

namespace {

using adstest::AdsTest;
using engine::JavaValue;
using engine::SimulatedJava;

const std::string kPrefix = "Java_cn_kelpmoor_toolkit_AdmobLibrary_";

class Interstitial : public AdsTest {
protected:
    engine::Node* blocker() const { return scene_->getChildByName(FullAdsHandler::kBlockerName); }
    // Runs the flow of showFull and counts the runs of its callback.
    void showFull(bool skip, const char* placement = "GameOver") {
        FullAdsHandler::getInstance()->showFull([this] { ++closed_; }, skip, false, placement);
    }
    int closed_ = 0;
};

TEST_F(Interstitial, NotGrantedRunsTheCallbackAtOnceAndAsksForTheNextAdvert) {
    // The default server configuration shows no tab interstitials.
    data()->showInterstitialAd([this] { ++closed_; }, true, "Shop");
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(takeAdvertMethods(), (std::vector<std::string>{"requestFullAds"}));
    EXPECT_EQ(blocker(), nullptr);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(Interstitial, SkippingHandsBackAfterATenthOfASecondWithoutShowing) {
    showFull(true, "Song");
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"ad_inter_shouldshow_new|placement|Song"}));
    ASSERT_NE(blocker(), nullptr);
    EXPECT_EQ(blocker()->getLocalZOrder(), FullAdsHandler::kBlockerZOrder);
    step(5);
    EXPECT_EQ(closed_, 0);
    step(1);
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(blocker(), nullptr);
    for (const std::string& method : takeAdvertMethods()) EXPECT_NE(method, "doShowFullAd");
    stepSeconds(6);
    EXPECT_EQ(closed_, 1);
}

TEST_F(Interstitial, NoLoadedAdvertHandsBackTheSameWay) {
    java_->setAdsMode(SimulatedJava::AdsMode::None);
    showFull(false);
    step(6);
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(takeAdvertMethods(), (std::vector<std::string>{"isFullAdLoaded"}));
}

TEST_F(Interstitial, AShownAdvertEndsWhenItCloses) {
    showFull(false);
    EXPECT_EQ(takeAdvertMethods(), (std::vector<std::string>{"isFullAdLoaded", "doShowFullAd"}));
    stepSeconds(0.9);
    EXPECT_EQ(closed_, 0);
    EXPECT_NE(blocker(), nullptr);
    stepSeconds(0.1);  // the Java side reports it closed
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(blocker(), nullptr);
    EXPECT_FALSE(MobileAdsLibrary::getInstance()->getIsClickCloseFinish());
    stepSeconds(6);  // no second ending from the blocker's time-out
    EXPECT_EQ(closed_, 1);
}

TEST_F(Interstitial, AnAdvertThatNeverClosesIsReleasedAfter5Seconds) {
    // Loaded, but the Java side never reports back.
    java_->setAdsMode(SimulatedJava::AdsMode::None);
    java_->setAnswer(adstest::kAdmob, "isFullAdLoaded", JavaValue::ofBool(true));
    showFull(false);
    stepSeconds(4.8);
    EXPECT_EQ(closed_, 0);
    stepSeconds(0.4);
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(blocker(), nullptr);
    // The late report finds nothing to do.
    engine::NativeCallbacks::getInstance()->invoke(kPrefix + "onInterstitialClickClosed", {});
    EXPECT_EQ(closed_, 1);
}

TEST_F(Interstitial, ACallbackMayStartTheNextFlow) {
    int second = 0;
    FullAdsHandler::getInstance()->showFull(
        [&second] { FullAdsHandler::getInstance()->showFull([&second] { ++second; }, true, false, "Set"); },
        true, false, "Song");
    step(6);
    ASSERT_NE(blocker(), nullptr);  // the second flow's
    step(6);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(blocker(), nullptr);
}

TEST_F(Interstitial, PopSceneHandsBackAfterATenthOfASecond) {
    FullAdsHandler::getInstance()->onPopScene([this] { ++closed_; });
    EXPECT_NE(blocker(), nullptr);
    step(5);
    EXPECT_EQ(closed_, 0);
    step(1);
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(blocker(), nullptr);
}

// Run-end interstitials with the default server values: the new-player
// count 2, then one every game once 15 s have passed since the last one.
class InterstitialPacing : public Interstitial {
protected:
    // One run end: whether an advert was shown (the callback runs at once
    // otherwise, or when the shown one closes).
    bool gameOver() {
        const int before = closed_;
        data()->showInterstitialAd([this] { ++closed_; }, false, "GameOver");
        bool shown = false;
        for (const std::string& method : takeAdvertMethods()) shown |= method == "doShowFullAd";
        stepSeconds(1.0);
        EXPECT_EQ(closed_, before + 1);
        return shown;
    }
    void restartApp() {
        GameData::destroyInstance();
        AdData::destroyInstance();
        AdData::getInstance();
    }
};

TEST_F(InterstitialPacing, ANewPlayerWaitsForTheNewPlayerCountThenTheGameCount) {
    AdData::getInstance();
    stepSeconds(16);  // the minimum interval has passed
    EXPECT_FALSE(gameOver());
    EXPECT_TRUE(gameOver());   // the second run end: the new-player grant
    EXPECT_TRUE(gameOver());   // from now on the game pacing, which is due
    EXPECT_FALSE(gameOver());  // and waits 15 s again
    stepSeconds(16);
    EXPECT_TRUE(gameOver());
}

TEST_F(InterstitialPacing, TheNewPlayerRuleStartsAgainWithTheApp) {
    AdData::getInstance();
    stepSeconds(16);
    EXPECT_FALSE(gameOver());
    EXPECT_TRUE(gameOver());
    EXPECT_FALSE(data()->getIsNewUserFirstFullAds());
    restartApp();  // the splash never cleared "mNewUser": still a new player
    stepSeconds(16);
    EXPECT_TRUE(data()->getIsNewUserFirstFullAds());
    EXPECT_FALSE(gameOver());  // the game pacing would grant this one
    EXPECT_TRUE(gameOver());
}

class ReturningPlayerPacing : public InterstitialPacing {
protected:
    void prepareStore() override {
        InterstitialPacing::prepareStore();
        store()->setBoolForKey("mNewUser", false);
    }
};

TEST_F(ReturningPlayerPacing, FollowsTheGamePacingFromTheStart) {
    AdData::getInstance();
    EXPECT_FALSE(gameOver());  // the minimum interval has not passed yet
    stepSeconds(16);
    EXPECT_TRUE(gameOver());
    EXPECT_FALSE(gameOver());
}

}  // namespace

/*
 * Tests the advert bridge in both directions. Reports from Java are imitated by invoking the
 * registered native callbacks by their full export name, which makes MobileAdsLibrary run a stored
 * callback, change a flag or post a notification. Calls towards Java go through the library's
 * wrappers and are read back from the fixture's record of method, signature and arguments. The
 * library is a singleton, so callbacks and flags set through one pointer are the ones that a later
 * report finds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/java/NativeCallbacks.h"
#include "tests/support/AdsTestEnv.h"

namespace {

using adstest::AdsTest;
using engine::JavaValue;
using engine::NativeCallbacks;

// JNI export names are "Java_", the package and class with underscores for the separators, then
// the method. Appending "onBannerShow" therefore gives the complete name under which that report
// is registered.
const std::string kPrefix = "Java_cn_kelpmoor_toolkit_AdmobLibrary_";

using MobileAdsCallbacks = AdsTest;

TEST_F(MobileAdsCallbacks, EightExportsAreRegisteredWithTheirJavaArguments) {
    // Start-up may register twice; the second time replaces the first.
    MobileAdsLibrary::registerNativeCallbacks();
    // The kinds are the arguments the registry must demand for each export. Only
    // onAppOpenAdsCompleted takes any, a bool followed by an int, and the order counts.
    const struct {
        const char* method;
        std::vector<JavaValue::Kind> kinds;
    } exports[] = {
        {"onBannerShow", {}},
        {"onInterstitialClosed", {}},
        {"onInterstitialClickClosed", {}},
        {"onRewardedAdViewed", {}},
        {"onRewardedAdCanceled", {}},
        {"onRewardedAdLoadedFinish", {}},
        {"onAppOpenAdsCompleted", {JavaValue::Kind::Bool, JavaValue::Kind::Int}},
        {"onAppOpenAdsClosed", {}},
    };
    int registered = 0;
    for (const std::string& name : NativeCallbacks::getInstance()->names()) {
        // rfind with position 0 can match only at the start of the name, so this is a prefix test
        // whose bool adds 0 or 1. Exports of other Java classes are not counted.
        registered += name.rfind(kPrefix, 0) == 0;
    }
    // The loop below proves that each expected export exists; this total proves that there is no
    // ninth one and that registering again added no duplicates.
    EXPECT_EQ(registered, 8);
    for (const auto& e : exports) {
        std::vector<JavaValue::Kind> kinds;
        ASSERT_TRUE(NativeCallbacks::getInstance()->argumentKinds(kPrefix + e.method, &kinds)) << e.method;
        EXPECT_EQ(kinds, e.kinds) << e.method;
    }
}

// Each stored callback runs on its report, once: a second report finds it
// cleared.
TEST_F(MobileAdsCallbacks, EachReportRunsItsCallbackOnce) {
    MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
    int runs = 0;
    auto count = [&runs] { ++runs; };
    // Both interstitial endings use up the same stored callback, so their two rows share a setter.
    // onBannerShow is left out because it posts a notification, and onAppOpenAdsCompleted because
    // it needs arguments; both have their own tests.
    const struct {
        const char* method;
        std::function<void()> store;
    } cases[] = {
        {"onInterstitialClosed", [&] { ads->setInterstitialClosedCallback(count); }},
        {"onInterstitialClickClosed", [&] { ads->setInterstitialClosedCallback(count); }},
        {"onRewardedAdViewed", [&] { ads->setRewardedAdViewedCallback(count); }},
        {"onRewardedAdCanceled", [&] { ads->setRewardedAdCanceledCallback(count); }},
        {"onRewardedAdLoadedFinish", [&] { ads->setRewardedAdLoadedCallback(count); }},
        {"onAppOpenAdsClosed", [&] { ads->setAppOpenAdsClosedCallback(count); }},
    };
    for (const auto& c : cases) {
        // The counter is captured by reference and shared by all rows, so it has to start from
        // zero for each.
        runs = 0;
        c.store();
        EXPECT_TRUE(NativeCallbacks::getInstance()->invoke(kPrefix + c.method, {})) << c.method;
        // The second report still returns true although no callback is left: the result says that
        // the export exists and accepted the arguments, not that anything was waiting for it.
        EXPECT_TRUE(NativeCallbacks::getInstance()->invoke(kPrefix + c.method, {})) << c.method;
        EXPECT_EQ(runs, 1) << c.method;
    }
}

TEST_F(MobileAdsCallbacks, ACallbackMayStoreTheNextOne) {
    MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
    int second = 0;
    // The running callback stores its successor in the slot it came from. The library must
    // therefore empty the slot before it runs the callback; clearing it afterwards would wipe out
    // the new one. Here the first report stores the inner callback, and the second report runs it,
    // which brings the count to 1.
    ads->setRewardedAdViewedCallback([&] { ads->setRewardedAdViewedCallback([&] { ++second; }); });
    ads->onRewardedAdViewed();
    EXPECT_TRUE(ads->hasRewardedAdViewedCallback());
    ads->onRewardedAdViewed();
    EXPECT_EQ(second, 1);
}

TEST_F(MobileAdsCallbacks, InterstitialEndingsSetTheClickCloseFlag) {
    MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
    NativeCallbacks::getInstance()->invoke(kPrefix + "onInterstitialClickClosed", {});
    EXPECT_TRUE(ads->getIsClickCloseFinish());
    ads->doShowFullAd();  // a new advert starts unclicked
    EXPECT_FALSE(ads->getIsClickCloseFinish());
    // doShowFullAd has already left the flag false, so it is raised by hand; otherwise the last
    // check would pass even if onInterstitialClosed did not touch it.
    ads->setIsClickCloseFinish(true);
    NativeCallbacks::getInstance()->invoke(kPrefix + "onInterstitialClosed", {});
    EXPECT_FALSE(ads->getIsClickCloseFinish());
}

TEST_F(MobileAdsCallbacks, BannerAndLoadedReportsPostTheirNotifications) {
    std::vector<std::string> posted;
    auto* centre = engine::NotificationCenter::getInstance();
    for (const char* name : {"onBannerShow", "change_video_visible"}) {
        // Both observers are registered with this fixture as their target, so one
        // removeAllObservers call can detach them together. The name is captured by value because
        // the loop variable changes between the two.
        centre->addObserver(
            this, [&posted, name](engine::Ref*) { posted.push_back(name); }, name);
    }
    NativeCallbacks::getInstance()->invoke(kPrefix + "onBannerShow", {});
    EXPECT_TRUE(MobileAdsLibrary::getInstance()->getIsBannerShow());
    // Posted also when nobody waits for a loaded advert.
    NativeCallbacks::getInstance()->invoke(kPrefix + "onRewardedAdLoadedFinish", {});
    // The banner report posts under its own name, while the loaded report posts
    // "change_video_visible". The vector also fixes the order, one notification for each report.
    EXPECT_EQ(posted, (std::vector<std::string>{"onBannerShow", "change_video_visible"}));
    // The observers write to the local vector by reference, so they must be gone before it is
    // destroyed.
    centre->removeAllObservers(this);
}

TEST_F(MobileAdsCallbacks, AppOpenCompletedPassesItsArgumentsAndRefusesOthers) {
    bool completed = false;
    int value = 0;
    int runs = 0;
    MobileAdsLibrary::getInstance()->setAppOpenAdsCompletedCallback([&](bool b, int i) {
        completed = b;
        value = i;
        ++runs;
    });
    const std::string name = kPrefix + "onAppOpenAdsCompleted";
    EXPECT_FALSE(NativeCallbacks::getInstance()->invoke(name, {}));
    // The number of arguments is right here, but the first is an int where a bool is required. It
    // is refused and not converted to true, and the callback does not run.
    EXPECT_FALSE(NativeCallbacks::getInstance()->invoke(name, {JavaValue::ofInt(1), JavaValue::ofInt(7)}));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(NativeCallbacks::getInstance()->invoke(name, {JavaValue::ofBool(true), JavaValue::ofInt(7)}));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(value, 7);
}

TEST_F(MobileAdsCallbacks, CleanRewardedCallbacksForgetsTheFourAdvertAnswers) {
    MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
    int runs = 0;
    auto count = [&runs] { ++runs; };
    ads->setInterstitialClosedCallback(count);
    ads->setRewardedAdViewedCallback(count);
    ads->setRewardedAdCanceledCallback(count);
    ads->setRewardedAdLoadedCallback(count);
    ads->setAppOpenAdsClosedCallback(count);
    // Five callbacks are stored and this call drops four of them. All five reports are then sent,
    // so a total of 1 means that only the app-open one survived.
    ads->cleanRewardedCallbacks();
    for (const char* method : {"onInterstitialClosed", "onRewardedAdViewed", "onRewardedAdCanceled",
                               "onRewardedAdLoadedFinish", "onAppOpenAdsClosed"}) {
        NativeCallbacks::getInstance()->invoke(kPrefix + method, {});
    }
    EXPECT_EQ(runs, 1);  // only the app-open callback was left
}

using MobileAdsBridge = AdsTest;

TEST_F(MobileAdsBridge, WrappersCallTheJavaMethodsWithTheirSignatures) {
    MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
    const struct {
        std::function<void()> call;
        const char* method;
        const char* signature;
        std::vector<std::string> args;
    } cases[] = {
        {[&] { ads->initializeMobileAds(); }, "initializeMobileAds", "()V", {}},
        {[&] { ads->requestBannerAds(); }, "requestBannerAds", "()V", {}},
        {[&] { ads->setBannerIsTop(true); }, "setBannerIsTop", "(Z)V", {"true"}},
        {[&] { ads->getBannerIsTop(); }, "getBannerIsTop", "()Z", {}},
        {[&] { ads->setBannerVisible(false); }, "setBannerVisible", "(Z)V", {"false"}},
        {[&] { ads->getBannerHeight(); }, "getBannerHeight", "()F", {}},
        {[&] { ads->setHorizontalAlignment(2); }, "setHorizontalAlignment", "(I)V", {"2"}},
        {[&] { ads->requestFullAds(); }, "requestFullAds", "()V", {}},
        {[&] { ads->isFullAdLoaded(); }, "isFullAdLoaded", "()Z", {}},
        {[&] { ads->doShowFullAd(); }, "doShowFullAd", "()V", {}},
        {[&] { ads->requestRewardedAds(); }, "requestRewardedAds", "()V", {}},
        {[&] { ads->isRewardedAdLoaded(); }, "isRewardedAdLoaded", "()Z", {}},
        {[&] { ads->showRewardedAd("SHOP_GUN_VIDEO"); },
         "showRewardedAd",
         "(Ljava/lang/String;)V",
         {"SHOP_GUN_VIDEO"}},
        {[&] { ads->requestAppOpenAds(); }, "requestAppOpenAds", "()V", {}},
        {[&] { ads->doShowAppOpenAds(); }, "showAppOpenAdIfAvailable", "()V", {}},
        {[&] { ads->checkAppOpenAdsAvailable(); }, "checkAppOpenAdsAvailable", "()V", {}},
        {[&] { ads->setIsRemoveAdsNoShowAppOpenAds(true); },
         "setIsRemoveAdsNoShowAppOpenAds",
         "(Z)V",
         {"true"}},
        {[&] { ads->setIsFirstOpenGame(false); }, "setIsFirstOpenGame", "(Z)V", {"false"}},
    };
    for (const auto& c : cases) {
        c.call();
        // Taking the calls empties the record, so each row sees its own call and nothing from the
        // row before.
        const std::vector<engine::JavaCall> calls = takeCalls(adstest::kAdmob);
        ASSERT_EQ(calls.size(), 1u) << c.method;
        EXPECT_EQ(calls[0].method, c.method);
        EXPECT_EQ(calls[0].signature, c.signature) << c.method;
        std::vector<std::string> args;
        for (const JavaValue& v : calls[0].args) {
            // Arguments are turned into text to compare them with the table: true becomes "true"
            // and 2 becomes "2". Another kind becomes "?", which no row expects, so it fails the
            // comparison.
            args.push_back(v.kind == JavaValue::Kind::Bool     ? (v.b ? "true" : "false")
                           : v.kind == JavaValue::Kind::Int    ? std::to_string(v.i)
                           : v.kind == JavaValue::Kind::String ? v.s
                                                               : "?");
        }
        EXPECT_EQ(args, c.args) << c.method;
    }
    // The loading queries answer what the Java side says.
    java_->setAdsMode(engine::SimulatedJava::AdsMode::None);
    EXPECT_FALSE(ads->isRewardedAdLoaded());
    java_->setAdsMode(engine::SimulatedJava::AdsMode::Viewed);
    EXPECT_TRUE(ads->isFullAdLoaded());
}

TEST_F(MobileAdsBridge, ABannerIsRequestedBeforeItIsShown) {
    data()->setBannterAdsVisible(true);
    // Reading the list also clears it, so the check after hiding sees only the calls made by
    // hiding, which does not request a banner again.
    EXPECT_EQ(takeAdvertMethods(), (std::vector<std::string>{"requestBannerAds", "setBannerVisible"}));
    data()->setBannterAdsVisible(false);
    EXPECT_EQ(takeAdvertMethods(), (std::vector<std::string>{"setBannerVisible"}));
}

}  // namespace

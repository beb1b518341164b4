/*
 * Carries advert requests to Java and advert reports back to the game. Requests go out as static
 * calls through JavaBridge; reports come in through NativeCallbacks, where registerNativeCallbacks
 * binds each exported name to a handler on the shared instance. A handler updates its flag, runs
 * the stored callback through runOnce, posts a notification, or combines these. A caller therefore
 * has to store its callback before it asks for the advert whose report it waits for.
 */
#include "Classes/platform/MobileAdsLibrary.h"

#include <utility>

#include "engine/java/JavaBridge.h"
#include "engine/java/NativeCallbacks.h"
#include "engine/runtime/NotificationCenter.h"

namespace {

using engine::JavaBridge;
using engine::JavaValue;

// Takes the stored callback out before running it, so the callback may store
// a new one and a second report finds nothing to run.
template <typename F, typename... Args>
void runOnce(F& stored, Args... args) {
    F callback = std::move(stored);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
    // otherwise a second report might still find something to call.
    stored = nullptr;
    if (callback) callback(args...);
}

}  // namespace

MobileAdsLibrary* MobileAdsLibrary::getInstance() {
    static MobileAdsLibrary* instance = new MobileAdsLibrary();
    return instance;
}

void MobileAdsLibrary::registerNativeCallbacks() {
    auto* registry = engine::NativeCallbacks::getInstance();
    // Held as a std::string so that + can join it to the method names, since two C strings cannot
    // be added.
    const std::string prefix = kExportPrefix;
    // Pairs the Java method's name with the member function that handles it, for the reports that
    // carry no arguments.
    struct Plain {
        const char* method;
        void (MobileAdsLibrary::*handler)();
    };
    // Each name must match the Java method's spelling, because the registry key is the prefix plus
    // this name, as in Java_cn_kelpmoor_toolkit_AdmobLibrary_onBannerShow.
    static const Plain kPlain[] = {
        {"onBannerShow", &MobileAdsLibrary::onBannerShow},
        {"onInterstitialClosed", &MobileAdsLibrary::onInterstitialClosed},
        {"onInterstitialClickClosed", &MobileAdsLibrary::onInterstitialClickClosed},
        {"onRewardedAdViewed", &MobileAdsLibrary::onRewardedAdViewed},
        {"onRewardedAdCanceled", &MobileAdsLibrary::onRewardedAdCanceled},
        {"onRewardedAdLoadedFinish", &MobileAdsLibrary::onRewardedAdLoadedFinish},
        {"onAppOpenAdsClosed", &MobileAdsLibrary::onAppOpenAdsClosed},
    };
    for (const Plain& entry : kPlain) {
        // Copied so that the lambda owns its member pointer and does not depend on the loop
        // variable.
        auto handler = entry.handler;
        registry->add(prefix + entry.method, {},
                      [handler](const engine::JavaArgs&) { (MobileAdsLibrary::getInstance()->*handler)(); });
    }
    // Registered apart from the table because it takes arguments. The kinds listed here must agree
    // in order with the fields read below: args[0].b is the Bool and args[1].i the Int.
    registry->add(prefix + "onAppOpenAdsCompleted", {JavaValue::Kind::Bool, JavaValue::Kind::Int},
                  [](const engine::JavaArgs& args) {
                      MobileAdsLibrary::getInstance()->onAppOpenAdsCompleted(args[0].b, args[1].i);
                  });
}

// ---------------------------------------------------------------------------
// Java static methods

void MobileAdsLibrary::initializeMobileAds() {
    JavaBridge::call<void>(javaClassName_, "initializeMobileAds");
}

void MobileAdsLibrary::requestBannerAds() {
    JavaBridge::call<void>(javaClassName_, "requestBannerAds");
}

void MobileAdsLibrary::setBannerIsTop(bool top) {
    JavaBridge::call<void>(javaClassName_, "setBannerIsTop", top);
}

bool MobileAdsLibrary::getBannerIsTop() {
    return JavaBridge::call<bool>(javaClassName_, "getBannerIsTop");
}

void MobileAdsLibrary::setBannerVisible(bool visible) {
    JavaBridge::call<void>(javaClassName_, "setBannerVisible", visible);
}

float MobileAdsLibrary::getBannerHeight() {
    return JavaBridge::call<float>(javaClassName_, "getBannerHeight");
}

void MobileAdsLibrary::setHorizontalAlignment(int alignment) {
    JavaBridge::call<void>(javaClassName_, "setHorizontalAlignment", alignment);
}

void MobileAdsLibrary::requestFullAds() {
    JavaBridge::call<void>(javaClassName_, "requestFullAds");
}

bool MobileAdsLibrary::isFullAdLoaded() {
    return JavaBridge::call<bool>(javaClassName_, "isFullAdLoaded");
}

void MobileAdsLibrary::doShowFullAd() {
    // Reset before showing, so a click-close left by an earlier advert is not taken for this
    // one's.
    setIsClickCloseFinish(false);
    JavaBridge::call<void>(javaClassName_, "doShowFullAd");
}

void MobileAdsLibrary::requestRewardedAds() {
    JavaBridge::call<void>(javaClassName_, "requestRewardedAds");
}

bool MobileAdsLibrary::isRewardedAdLoaded() {
    return JavaBridge::call<bool>(javaClassName_, "isRewardedAdLoaded");
}

void MobileAdsLibrary::showRewardedAd(const std::string& name) {
    JavaBridge::call<void>(javaClassName_, "showRewardedAd", name);
}

void MobileAdsLibrary::requestAppOpenAds() {
    JavaBridge::call<void>(javaClassName_, "requestAppOpenAds");
}

void MobileAdsLibrary::doShowAppOpenAds() {
    // The Java method has a different name from this wrapper.
    JavaBridge::call<void>(javaClassName_, "showAppOpenAdIfAvailable");
}

void MobileAdsLibrary::checkAppOpenAdsAvailable() {
    JavaBridge::call<void>(javaClassName_, "checkAppOpenAdsAvailable");
}

void MobileAdsLibrary::setIsRemoveAdsNoShowAppOpenAds(bool value) {
    JavaBridge::call<void>(javaClassName_, "setIsRemoveAdsNoShowAppOpenAds", value);
}

void MobileAdsLibrary::setIsFirstOpenGame(bool first) {
    JavaBridge::call<void>(javaClassName_, "setIsFirstOpenGame", first);
}

// ---------------------------------------------------------------------------
// Callbacks

void MobileAdsLibrary::cleanRewardedCallbacks() {
    // The two app-open callbacks are not touched here and stay stored.
    interstitialClosed_ = nullptr;
    rewardedViewed_ = nullptr;
    rewardedCanceled_ = nullptr;
    rewardedLoaded_ = nullptr;
}

void MobileAdsLibrary::onBannerShow() {
    // Set before the notification, so an observer that reads the flag while handling it sees true.
    setIsBannerShow(true);
    engine::NotificationCenter::getInstance()->postNotification("onBannerShow");
}

void MobileAdsLibrary::onInterstitialClosed() {
    // The flag is written before the callback runs, so the callback can ask
    // getIsClickCloseFinish() how the advert ended.
    setIsClickCloseFinish(false);
    runOnce(interstitialClosed_);
}

void MobileAdsLibrary::onInterstitialClickClosed() {
    setIsClickCloseFinish(true);
    // Shares one stored callback with onInterstitialClosed: if both reports arrive for one advert,
    // the first runs it and the second only changes the flag.
    runOnce(interstitialClosed_);
}

void MobileAdsLibrary::onRewardedAdViewed() {
    // Takes only the viewed callback; the cancelled one stays stored until it is reported,
    // replaced or cleaned.
    runOnce(rewardedViewed_);
}

void MobileAdsLibrary::onRewardedAdCanceled() {
    runOnce(rewardedCanceled_);
}

void MobileAdsLibrary::onRewardedAdLoadedFinish() {
    runOnce(rewardedLoaded_);
    // Posted even when no loaded callback was stored, and after the callback when there was one.
    engine::NotificationCenter::getInstance()->postNotification("change_video_visible");
}

void MobileAdsLibrary::onAppOpenAdsCompleted(bool completed, int value) {
    // Both values are passed by copy to the callback; without a stored callback they are dropped.
    runOnce(appOpenCompleted_, completed, value);
}

void MobileAdsLibrary::onAppOpenAdsClosed() {
    runOnce(appOpenClosed_);
}

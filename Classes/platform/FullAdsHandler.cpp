/*
 * Runs an interstitial advert, or a short wait in its place, behind a touch blocker and then gives
 * control back through a stored callback. showFull stores the callback and either shows the advert
 * or starts a timer; the closed report, the timer and the blocker's time-out all meet in
 * afterCallAdsCanceld. onPopScene uses the same blocker with its own callback and timer. Both
 * paths end in cleanFullCallbacks, which resets the state they share.
 */
#include "Classes/platform/FullAdsHandler.h"

#include <utility>

#include "Classes/gui/FullTouchDialog.h"
#include "Classes/platform/FirebaseAnalyticsService.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Scene.h"

namespace {

// A timer is found again by its name together with the handler as target, so scheduling and
// unscheduling must use the same pair.
constexpr const char* kHandBackTimer = "onCallAdsCanceld";
constexpr const char* kPopSceneTimer = "onPopScene";

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

}  // namespace

FullAdsHandler* FullAdsHandler::getInstance() {
    static FullAdsHandler* instance = new FullAdsHandler();
    return instance;
}

void FullAdsHandler::addBlocker() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // Without a running scene the flow goes on with no blocker, and so without the blocker's
    // time-out.
    if (!scene) return;
    // One flow, one blocker: a blocker left by a replaced flow goes, so no
    // blocker outlives the flow that can remove it.
    scene->removeChildByName(kBlockerName);
    FullTouchDialog* blocker = FullTouchDialog::create();
    if (!blocker) return;
    // An advert that never reports closing is released here.
    blocker->setTimeoutCallback([](auto*) { FullAdsHandler::getInstance()->afterCallAdsCanceld(); });
    scene->addChild(blocker, kBlockerZOrder, kBlockerName);
}

void FullAdsHandler::removeBlocker() {
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
        scene->removeChildByName(kBlockerName);
    }
}

void FullAdsHandler::showFull(Callback callback, bool skip, bool flag, const std::string& placement) {
    track_firebase_event("ad_inter_shouldshow_new", "placement", placement);
    addBlocker();
    // Must be stored before the advert is shown or the timer starts, because every ending takes
    // the callback from this field.
    fullCancel_ = std::move(callback);
    flag_ = flag;
    // With skip set, the Java side is not asked about an advert at all.
    if (skip || !MobileAdsLibrary::getInstance()->isFullAdLoaded()) {
        scheduler()->scheduleOnce([](float dt) { FullAdsHandler::getInstance()->onCallAdsCanceld(dt); },
                                  static_cast<void*>(this), kHandBackDelay, kHandBackTimer);
        return;
    }
    showAvailableFull();
}

void FullAdsHandler::showAvailableFull() {
    MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
    // Set before the advert is shown, so that even an immediate closed report finds it.
    ads->setInterstitialClosedCallback([] { FullAdsHandler::getInstance()->afterCallAdsCanceld(); });
    ads->doShowFullAd();
}

void FullAdsHandler::onCallAdsCanceld(float /*dt*/) {
    scheduler()->unschedule(kHandBackTimer, this);
    afterCallAdsCanceld();
}

void FullAdsHandler::afterCallAdsCanceld() {
    // Removed before the callback runs: the callback may start a new flow, and a later removal by
    // name would take that flow's blocker away.
    removeBlocker();
    // Cleaned before it runs, so a callback that starts the next flow keeps it.
    Callback callback = std::move(fullCancel_);
    cleanFullCallbacks();
    if (callback) callback();
}

void FullAdsHandler::cleanFullCallbacks() {
    fullCancel_ = nullptr;
    onPopScene_ = nullptr;
    flag_ = false;
    scheduler()->unschedule(kHandBackTimer, this);
    scheduler()->unschedule(kPopSceneTimer, this);
    // After a time-out the advert may still report closing; with this cleared, that report has
    // nothing to run.
    MobileAdsLibrary::getInstance()->setInterstitialClosedCallback(nullptr);
}

void FullAdsHandler::onPopScene(Callback callback) {
    addBlocker();
    onPopScene_ = std::move(callback);
    scheduler()->scheduleOnce([](float dt) { FullAdsHandler::getInstance()->onPopSceneTimer(dt); },
                              static_cast<void*>(this), kHandBackDelay, kPopSceneTimer);
}

void FullAdsHandler::onPopSceneTimer(float /*dt*/) {
    removeBlocker();
    // Taken out first because the cleanup below empties onPopScene_.
    Callback callback = std::move(onPopScene_);
    cleanFullCallbacks();
    if (callback) callback();
}

#include "Classes/platform/VideoAdsHandler.h"

#include <utility>

#include "Classes/data/GameData.h"
#include "Classes/gui/ProgressTouchDialog.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "Classes/platform/FirebaseAnalyticsService.h"
#include "Classes/platform/FunctionLibrary.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "engine/audio/AudioEngine.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Scene.h"

VideoAdsHandler* VideoAdsHandler::getInstance() {
    static VideoAdsHandler* instance = new VideoAdsHandler();
    return instance;
}

void VideoAdsHandler::showVideo(Callback rewarded, Callback cancel, const std::string& name,
                                const std::string& extra, const std::string& type,
                                const std::string& placement) {
    rewarded_ = std::move(rewarded);
    cancel_ = std::move(cancel);
    name_ = name;
    extra_ = extra;
    type_ = type;
    placement_ = placement;

    track_firebase_event_list("ad_reward_shouldshow", "type;placement", type + ";" + placement);

    MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
    if (ads->isRewardedAdLoaded()) {
        showAvailableVideo();
        return;
    }

    // Nothing loaded yet: block the screen while the Java side fetches one.
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
        scene->removeChildByName(kProgressDialogName);
        ProgressTouchDialog* overlay = ProgressTouchDialog::create();
        if (overlay) {
            overlay->setTimeoutSeconds(kLoadTimeoutSeconds);
            overlay->setTimeoutCallback([](auto*) { VideoAdsHandler::getInstance()->onLoadTimeout(); });
            scene->addChild(overlay, kProgressDialogZOrder, kProgressDialogName);
        }
    }
    ads->setRewardedAdLoadedCallback([] { VideoAdsHandler::getInstance()->onVideoAdsLoaded(); });
    ads->requestRewardedAds();
}

void VideoAdsHandler::onLoadTimeout() {
    GameData::getInstance()->setVideoCallbackNum(GameData::kVideoNoReward);
    MobileAdsLibrary::getInstance()->setRewardedAdLoadedCallback(nullptr);
    Callback timeout = std::move(timeout_);
    timeout_ = nullptr;
    if (timeout) timeout(this);
    FunctionLibrary::getInstance()->doAlert(
        MultiLanguageManagerLabel::getInstance()->getNewString("ads_notloaded"));
}

void VideoAdsHandler::onVideoAdsLoaded() {
    MobileAdsLibrary::getInstance()->setRewardedAdLoadedCallback(nullptr);
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
        scene->removeChildByName(kProgressDialogName);
    }
    showAvailableVideo();
}

void VideoAdsHandler::showAvailableVideo() {
    MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
    if (!ads->isRewardedAdLoaded()) {
        // Loaded a moment ago and gone now: no reward.
        Callback cancel = std::move(cancel_);
        cleanVideoCallbacks();
        GameData::getInstance()->setVideoCallbackNum(GameData::kVideoNoReward);
        if (cancel) cancel(this);
        return;
    }
    ads->setRewardedAdViewedCallback(
        [] { VideoAdsHandler::getInstance()->finishVideo(GameData::kVideoRewarded); });
    ads->setRewardedAdCanceledCallback(
        [] { VideoAdsHandler::getInstance()->finishVideo(GameData::kVideoNoReward); });
    Callback showStart = std::move(showStart_);
    showStart_ = nullptr;
    if (showStart) showStart(this);
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    ads->showRewardedAd(name_);
}

void VideoAdsHandler::finishVideo(int result) {
    // One video has one result: whichever report comes first drops the other
    // callback, so a late "cancelled" cannot take back an earned reward.
    MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
    ads->setRewardedAdViewedCallback(nullptr);
    ads->setRewardedAdCanceledCallback(nullptr);
    GameData* data = GameData::getInstance();
    data->setVideoCallbackNum(result);
    // The advert is closed: the music it paused comes back, as when the app
    // returns to the foreground (a phone also runs that hook; the desktop has
    // no such return). A song in play stays paused: the play layer pauses its
    // music again on "StopGame".
    if (data->getIsVoiceEnable()) engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    engine::NotificationCenter::getInstance()->postNotification("StopGame");
    Callback done = std::move(result == GameData::kVideoRewarded ? rewarded_ : cancel_);
    rewarded_ = nullptr;
    cancel_ = nullptr;
    if (done) done(this);
}

void VideoAdsHandler::cleanVideoCallbacks() {
    cancel_ = nullptr;
    rewarded_ = nullptr;
    showStart_ = nullptr;
    timeout_ = nullptr;
    MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
    ads->setRewardedAdViewedCallback(nullptr);
    ads->setRewardedAdCanceledCallback(nullptr);
    ads->setRewardedAdLoadedCallback(nullptr);
}

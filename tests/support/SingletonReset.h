// The engine's and the game's process-wide singletons as at a new start of
// the process, for the test programs and the benchmarks, which run many
// starts in one process. No gtest here, so the benchmarks can use it too.
#pragma once

#include "Classes/data/GameData.h"
#include "Classes/net/AdData.h"
#include "Classes/net/HttpDownLoadingHelper.h"
#include "Classes/net/UpdateCheckManager.h"
#include "Classes/platform/DeviceManager.h"
#include "Classes/platform/FullAdsHandler.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "Classes/platform/VideoAdsHandler.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/java/JavaBridge.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"

namespace gametest {

// The advert singletons live for the process: forgets what an earlier test
// left in them.
inline void resetAdverts() {
    MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
    ads->cleanRewardedCallbacks();
    ads->setAppOpenAdsCompletedCallback(nullptr);
    ads->setAppOpenAdsClosedCallback(nullptr);
    ads->setIsClickCloseFinish(false);
    ads->setIsBannerShow(false);
    VideoAdsHandler::getInstance()->cleanVideoCallbacks();
    FullAdsHandler::getInstance()->cleanFullCallbacks();
}

// No scene, timer, action, listener or view; the pool drained; no game data
// or advert data (the next use reads the store again); no song or update
// downloads (their workers stopped and joined); no Java side; the
// device manager, the notification centre, the audio engine and the advert
// handlers as new. The store, the files' paths and the clock are left as
// they are.
inline void resetGameSingletons() {
    resetAdverts();
    engine::Director::getInstance()->reset();
    engine::AutoreleasePool::getInstance()->clear();
    GameData::destroyInstance();
    AdData::destroyInstance();
    HttpDownLoadingHelper::destroyInstance();
    UpdateCheckManager::destroyInstance();
    engine::JavaBridge::setBackend(nullptr);
    DeviceManager::getInstance()->reset();
    engine::NotificationCenter::getInstance()->removeEverything();
    engine::AudioEngine::getInstance()->reset();
}

}  // namespace gametest

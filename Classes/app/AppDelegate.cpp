/*
 * Sets the game up in a fixed order and then follows the app into and out of the background.
 * Launch hooks up the platform callbacks and the picture decoder, makes sure of a view, derives
 * the design resolution from that view's frame and last creates the splash scene, so later steps
 * lean on earlier ones. The background and foreground hooks mirror each other: the frame loop
 * first, then the music.
 */
#include "Classes/app/AppDelegate.h"

#include "Classes/app/AppSettings.h"
#include "Classes/app/CSceneEx.h"
#include "Classes/app/GameConfig.h"
#include "Classes/app/SplashScene.h"
#include "Classes/data/DataDecode.h"
#include "Classes/data/GameData.h"
#include "Classes/platform/DeviceManager.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "Classes/platform/MultiplayerServicePlatform.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Timing.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/View.h"
#include "engine/storage/SettingsStore.h"

using engine::Director;

engine::SurfaceFormat AppDelegate::surfaceFormat(int multisampling) {
    engine::SurfaceFormat format;
    format.redBits = 8;
    format.greenBits = 8;
    format.blueBits = 8;
    format.alphaBits = 8;
    format.depthBits = 24;
    format.stencilBits = 8;
    format.multisamplingCount = multisampling;
    return format;
}

void AppDelegate::initSurfaceFormat() {
    engine::View::setSurfaceFormat(surfaceFormat(0));
}

bool AppDelegate::applicationDidFinishLaunching() {
    // The Java side's advert callbacks reach their handlers from the start.
    MobileAdsLibrary::registerNativeCallbacks();
    MultiplayerServicePlatform::registerNativeCallbacks();

    // Scrambled pictures are restored as they are read.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The key is read once here, so an override has to be in AppSettings before launch; a later
    // change does not reach these registrations.
    const int key = AppSettings::getInstance()->getResourceScrambleKey();
    files->setDataDecodeFun(ozk_DataDecodeFun);
    files->setEnableDataCrypto("png", key);
    files->setEnableDataCrypto("jpg", key);

    Director* director = Director::getInstance();
    if (director->getView() == nullptr) {
        director->setView(engine::View::createWithFrameSize(
            kViewName, engine::Size(kDefaultFrameWidth, kDefaultFrameHeight)));
    }
    director->setAnimationInterval(engine::kDefaultFrameInterval);

    // The design size must be set before the singleton is created, because its creation runs
    // initData, which divides the frame of the view set above by this size. The default 360 x 720
    // frame gives a width ratio of 0.5 and so a 720 x 1440 design resolution, which adpativeScreen
    // then hands to the view.
    GameConfig::setDesignDeviceSize(engine::Size(kDesignDeviceWidth, kDesignDeviceHeight));
    GameConfig::getInstance();
    GameConfig::adpativeScreen();

    director->setProjection(Director::Projection::k2D);
    // CSceneEx::init reads this flag, so it is cleared before the splash scene is created.
    CSceneEx::setEnableBgColor(false);

    if (!DeviceManager::getInstance()->isLowMemoryDevice()) {
        engine::View::setSurfaceFormat(surfaceFormat(kMultisampling));
    }

    SplashScene* splash = SplashScene::create();
    if (splash == nullptr) return false;
    director->replaceScene(splash);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    // A phone may end a backgrounded app without warning: fold the store's
    // log into its file while there is time.
    engine::SettingsStore::getInstance()->flush();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    if (GameData::getInstance()->getIsVoiceEnable()) {
        engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    }
    // Posted whether or not the voice setting let the music resume.
    engine::NotificationCenter::getInstance()->postNotification("StopGame");
}

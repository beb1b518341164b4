#include "Classes/app/AppDelegate.h"

#include "Classes/app/AppSettings.h"
#include "Classes/app/CSceneEx.h"
#include "Classes/app/GameConfig.h"
#include "Classes/app/SplashScene.h"
#include "Classes/data/DataDecode.h"
#include "Classes/data/GameData.h"
#include "Classes/platform/DeviceManager.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/NotificationCenter.h"

using engine::Director;

engine::GLContextAttrs AppDelegate::contextAttrs(int multisampling) {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = multisampling;
    return attrs;
}

void AppDelegate::initGLContextAttrs() {
    engine::GLView::setGLContextAttrs(contextAttrs(0));
}

bool AppDelegate::applicationDidFinishLaunching() {
    // The Java side's advert callbacks reach their handlers from the start.
    MobileAdsLibrary::registerNativeCallbacks();

    // Scrambled pictures are restored as they are read.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const int key = AppSettings::getInstance()->getResourceScrambleKey();
    files->setDataDecodeFun(ozk_DataDecodeFun);
    files->setEnableDataCrypto("png", key);
    files->setEnableDataCrypto("jpg", key);

    Director* director = Director::getInstance();
    if (director->getOpenGLView() == nullptr) {
        director->setOpenGLView(engine::GLView::createWithFrameSize(
            kViewName, engine::Size(kDefaultFrameWidth, kDefaultFrameHeight)));
    }
    director->setAnimationInterval(1.0 / 60.0);

    GameConfig::setDesignDeviceSize(engine::Size(kDesignDeviceWidth, kDesignDeviceHeight));
    GameConfig::getInstance();
    GameConfig::adpativeScreen();

    director->setProjection(Director::Projection::k2D);
    CSceneEx::setEnableBgColor(false);

    if (!DeviceManager::getInstance()->isLowMemoryDevice()) {
        engine::GLView::setGLContextAttrs(contextAttrs(kMultisampling));
    }

    SplashScene* splash = SplashScene::create();
    if (splash == nullptr) return false;
    director->replaceScene(splash);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    if (GameData::getInstance()->getIsVoiceEnable()) {
        engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    }
    engine::NotificationCenter::getInstance()->postNotification("StopGame");
}

// Shared set-up of the advert and revive tests: the packaged resources, a
// scratch writable directory with its own store, a 720 x 1280 view running
// an empty scene, English texts, a fixed clock and seed, a fresh simulated
// Java side whose adverts answer 1.0 s of game time after they are shown,
// and the advert callbacks registered as start-up does.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/data/GameData.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "Classes/net/AdData.h"
#include "Classes/platform/FullAdsHandler.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "Classes/platform/VideoAdsHandler.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/SimulatedJava.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

namespace adstest {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kAdmob = "cn/kelpmoor/toolkit/AdmobLibrary";
constexpr const char* kAnalytics = "cn/kelpmoor/toolkit/FirebaseAnalyticsLibrary";

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        engine::Clock::setFixedStart(1704628800.0);  // 2024-01-07T12:00:00Z
        engine::Random::getInstance()->seed(7);
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        engine::AudioEngine::getInstance()->reset();
        engine::NotificationCenter::getInstance()->removeEverything();
        engine::GLView* view = engine::GLView::createWithFrameSize("test", engine::Size(720, 1280));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::SHOW_ALL);
        director->setOpenGLView(view);

        char pattern[] = "/tmp/rb_ads_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tmp_ = pattern;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(tmp_ + "/");
        files->setSearchPaths({std::string(RB_SOURCE_DIR) + "/Resources/"});
        ASSERT_TRUE(store()->open(tmp_ + "/settings.db"));
        prepareStore();

        auto java = std::make_unique<engine::SimulatedJava>();
        java_ = java.get();
        engine::JavaBridge::setBackend(std::move(java));

        MultiLanguageManager::getInstance()->setCurLanguageType(
            MultiLanguageManager::languageTypeFromCode("en"));
        MultiLanguageManagerLabel::getInstance()->init("data/language.json");

        GameData::destroyInstance();
        AdData::destroyInstance();
        resetAdverts();
        MobileAdsLibrary::registerNativeCallbacks();

        scene_ = engine::Scene::create();
        director->runWithScene(scene_);
        director->mainLoop(kFrame);  // the scene enters
        java_->takeCalls();
        unread_.clear();
        engine::AudioEngine::getInstance()->takeEvents();
    }

    void TearDown() override {
        resetAdverts();
        GameData::destroyInstance();
        AdData::destroyInstance();
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance()->clear();
        engine::JavaBridge::setBackend(nullptr);
        engine::NotificationCenter::getInstance()->removeEverything();
        engine::AudioEngine::getInstance()->reset();
        store()->close();
        engine::FileUtils::getInstance()->setSearchPaths({});
        engine::FileUtils::getInstance()->setWritablePath("");
        engine::Clock::useRealTime();
        std::error_code ec;
        std::filesystem::remove_all(tmp_, ec);
    }

    // Values in the store before GameData reads it (a test group, so the
    // start-up draws nothing).
    virtual void prepareStore() { store()->setIntegerForKey("mChickenNum", 1); }

    // The advert singletons live for the process: forget what an earlier
    // test left in them.
    static void resetAdverts() {
        MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
        ads->cleanRewardedCallbacks();
        ads->setAppOpenAdsCompletedCallback(nullptr);
        ads->setAppOpenAdsClosedCallback(nullptr);
        ads->setIsClickCloseFinish(false);
        ads->setIsBannerShow(false);
        VideoAdsHandler::getInstance()->cleanVideoCallbacks();
        FullAdsHandler::getInstance()->cleanFullCallbacks();
    }

    static engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }
    static GameData* data() { return GameData::getInstance(); }

    // Frames of 1/60 s, the Java side's time passing with them as the host
    // does it.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->mainLoop(kFrame);
            java_->advance(kFrame);
        }
    }
    void stepSeconds(double seconds) { step(static_cast<int>(seconds * 60.0 + 0.5)); }

    static void tap(const engine::Vec2& at) {
        engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
        events->dispatchTouch(engine::TouchKind::BEGAN, at);
        events->dispatchTouch(engine::TouchKind::ENDED, at);
    }
    // The window point at the centre of a node.
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    }

    // The recorded calls to one class (and method, when given) since the
    // last look at them; calls of other kinds wait for their own look.
    std::vector<engine::JavaCall> takeCalls(const std::string& className, const std::string& method = "") {
        for (engine::JavaCall& call : java_->takeCalls()) unread_.push_back(std::move(call));
        std::vector<engine::JavaCall> picked, rest;
        for (engine::JavaCall& call : unread_) {
            const bool match = call.className == className && (method.empty() || call.method == method);
            (match ? picked : rest).push_back(std::move(call));
        }
        unread_.swap(rest);
        return picked;
    }
    // The analytics events since the last look, as "name|key|value" (keys
    // and values as sent).
    std::vector<std::string> takeEvents() {
        std::vector<std::string> out;
        for (const engine::JavaCall& call : takeCalls(kAnalytics)) {
            if (call.method != "trackEvent2" && call.method != "trackEvent3") continue;
            std::string text;
            for (const engine::JavaValue& v : call.args) text += (text.empty() ? "" : "|") + v.s;
            out.push_back(text);
        }
        return out;
    }
    // The advert methods called since the last look, in order.
    std::vector<std::string> takeAdvertMethods() {
        std::vector<std::string> out;
        for (const engine::JavaCall& call : takeCalls(kAdmob)) out.push_back(call.method);
        return out;
    }
    // The sound effects played since the last look.
    static std::vector<std::string> takeEffects() {
        std::vector<std::string> out;
        for (const engine::AudioEvent& e : engine::AudioEngine::getInstance()->takeEvents()) {
            if (e.op == "playEffect") out.push_back(e.file);
        }
        return out;
    }

    engine::SimulatedJava* java_ = nullptr;
    std::vector<engine::JavaCall> unread_;
    engine::Scene* scene_ = nullptr;
    std::string tmp_;
};

}  // namespace adstest

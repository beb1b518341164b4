// Shared set-up of the play-layer tests: the packaged resources, a scratch
// writable directory with its own store (not a first game, no automatic gun
// panel, no latency offset), a 720 x 1280 view running an empty scene, a
// fixed clock and seed, and a fresh simulated Java side whose call record the
// tests read. A test writes its own chart for a packaged song ("song/<id>.csv"
// in the writable directory wins over the packaged one), opens the play
// layer on it and steps frames of 1/60 s.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Classes/data/GameData.h"
#include "Classes/game/BlockSprite.h"
#include "Classes/game/HomeLayer.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "Classes/net/AdData.h"
#include "Classes/platform/DeviceManager.h"
#include "Classes/platform/FullAdsHandler.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "Classes/platform/VideoAdsHandler.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/SimulatedJava.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

namespace playtest {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kAnalytics = "cn/kelpmoor/toolkit/FirebaseAnalyticsLibrary";
// The song of most tests: BPM 120, 3 hearts, background group 3 of 3.
constexpr int kSong = 88001;
// The tutorial song: BPM 100, 5 hearts, background group 1 of 2.
constexpr int kTutorialSong = 88306;
constexpr float kLineY = 512.0f;  // 0.4 x 1280
constexpr float kCentreX = 360.0f;

// One chart row: time in ms, x in 512ths of the width, type code, sound key,
// other value, speed (bpm is stored but not used by the flight).
struct Row {
    int timeMs;
    float x512 = 256.0f;
    float type = 1.0f;
    std::string sound = "c1";
    float other = 0.0f;
    float speed = 1.0f;
};

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        engine::Clock::setFixedStart(1704628800.0);  // 2024-01-07T12:00:00Z
        engine::Random::getInstance()->seed(16);
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        engine::AudioEngine::getInstance()->reset();
        engine::NotificationCenter::getInstance()->removeEverything();
        engine::GLView* view = engine::GLView::createWithFrameSize("test", engine::Size(720, 1280));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::SHOW_ALL);
        director->setOpenGLView(view);

        char pattern[] = "/tmp/rb_play_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tmp_ = pattern;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(tmp_ + "/");
        files->setSearchPaths({std::string(RB_SOURCE_DIR) + "/Resources/"});
        ASSERT_TRUE(store()->open(tmp_ + "/settings.db"));
        store()->setIntegerForKey("mChickenNum", 1);
        store()->setBoolForKey("mFirstGame", false);
        store()->setBoolForKey("mShowGunLayer", false);
        store()->setFloatForKey("mCheckTime", 0.0f);
        prepareStore();

        auto java = std::make_unique<engine::SimulatedJava>();
        java_ = java.get();
        java_->setAdsMode(engine::SimulatedJava::AdsMode::None);
        engine::JavaBridge::setBackend(std::move(java));
        DeviceManager::getInstance()->reset();

        MultiLanguageManager::getInstance()->setCurLanguageType(
            MultiLanguageManager::languageTypeFromCode("en"));
        MultiLanguageManagerLabel::getInstance()->init("data/language.json");

        GameData::destroyInstance();
        AdData::destroyInstance();
        resetAdverts();
        data()->addSongList(true);

        scene_ = engine::Scene::create();
        director->runWithScene(scene_);
        director->mainLoop(kFrame);  // the scene enters
        java_->takeCalls();
        engine::AudioEngine::getInstance()->takeEvents();
    }

    void TearDown() override {
        layer_ = nullptr;
        resetAdverts();
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance()->clear();
        GameData::destroyInstance();
        AdData::destroyInstance();
        engine::JavaBridge::setBackend(nullptr);
        DeviceManager::getInstance()->reset();
        engine::NotificationCenter::getInstance()->removeEverything();
        engine::AudioEngine::getInstance()->reset();
        store()->close();
        engine::FileUtils::getInstance()->setSearchPaths({});
        engine::FileUtils::getInstance()->setWritablePath("");
        engine::Clock::useRealTime();
        std::error_code ec;
        std::filesystem::remove_all(tmp_, ec);
    }

    // Store values a test needs before GameData reads the store.
    virtual void prepareStore() {}

    static void resetAdverts() {
        MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
        ads->cleanRewardedCallbacks();
        VideoAdsHandler::getInstance()->cleanVideoCallbacks();
        FullAdsHandler::getInstance()->cleanFullCallbacks();
    }

    static engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }
    static GameData* data() { return GameData::getInstance(); }

    // Writes the chart of a song into the writable "song/" folder and drops
    // the cached one, so the next play layer reads it.
    void writeChart(int songId, const std::vector<Row>& rows) {
        data()->setBlockAttributeMap(std::to_string(songId), {});
        std::filesystem::create_directories(tmp_ + "/song");
        std::ofstream out(tmp_ + "/song/" + std::to_string(songId) + ".csv");
        out << "id,time,posX,type,sound,other,bpm,speed\n";
        int id = 1;
        for (const Row& r : rows) {
            out << id++ << "," << r.timeMs << "," << r.x512 << "," << r.type << "," << r.sound << ","
                << r.other << ",120," << r.speed << "\n";
        }
    }

    // Opens the play layer for `songId` as the home scene does; the ready page
    // is built when the next frame runs.
    HomeLayer* open(int songId = kSong) {
        data()->setCurSong(songId);
        layer_ = HomeLayer::create();
        layer_->setName("mHomeLayer");
        layer_->setOverGameCallback([this](engine::Ref*) { ++handOvers_; });
        scene_->addChild(layer_, 100);
        step();
        return layer_;
    }

    // Opens the layer on a chart and starts the song with a tap.
    HomeLayer* play(const std::vector<Row>& rows, int songId = kSong) {
        writeChart(songId, rows);
        open(songId);
        tap();
        return layer_;
    }

    // Frames of 1/60 s, with the Java side's time passing as the host does it.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->mainLoop(kFrame);
            java_->advance(kFrame);
        }
    }

    static void tap(const engine::Vec2& at = engine::Vec2(360.0f, 300.0f)) {
        engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
        events->dispatchTouch(engine::TouchKind::BEGAN, at);
        events->dispatchTouch(engine::TouchKind::ENDED, at);
    }

    // A drag of `dx` points in one move event.
    static void drag(float dx, const engine::Vec2& from = engine::Vec2(360.0f, 300.0f)) {
        engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
        events->dispatchTouch(engine::TouchKind::BEGAN, from);
        events->dispatchTouch(engine::TouchKind::MOVED, from + engine::Vec2(dx, 0.0f));
        events->dispatchTouch(engine::TouchKind::ENDED, from + engine::Vec2(dx, 0.0f));
    }

    // A tap on a node's centre (buttons).
    static void tapNode(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        tap(node->convertToWorldSpaceAR(engine::Vec2::ZERO));
    }

    // The first node of that name below `root`, depth first.
    static engine::Node* findDescendant(engine::Node* root, const std::string& name) {
        if (root == nullptr) return nullptr;
        for (engine::Node* c : root->getChildren()) {
            if (c->getName() == name) return c;
            if (engine::Node* found = findDescendant(c, name)) return found;
        }
        return nullptr;
    }

    engine::Node* crosshair() const { return layer_->getChildByName("mCrosshair"); }
    engine::Node* child(const std::string& name) const { return layer_->getChildByName(name); }
    // The analytics calls since the last look, as "method name|a|b|...".
    std::vector<std::string> analytics() {
        std::vector<std::string> out;
        for (const engine::JavaCall& call : java_->takeCalls()) {
            if (call.className != kAnalytics) continue;
            std::string line = call.method;
            for (const engine::JavaValue& v : call.args) line += "|" + v.s;
            out.push_back(line);
        }
        return out;
    }
    // The audio operations since the last look.
    static std::vector<engine::AudioEvent> audioEvents() {
        return engine::AudioEngine::getInstance()->takeEvents();
    }
    static std::vector<std::string> effectsPlayed(const std::vector<engine::AudioEvent>& events) {
        std::vector<std::string> out;
        for (const engine::AudioEvent& e : events) {
            if (e.op == "playEffect") out.push_back(e.file);
        }
        return out;
    }

    std::string tmp_;
    engine::SimulatedJava* java_ = nullptr;
    engine::Scene* scene_ = nullptr;
    HomeLayer* layer_ = nullptr;
    int handOvers_ = 0;
};

}  // namespace playtest

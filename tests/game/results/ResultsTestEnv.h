// Shared set-up of the results tests: the fixture catalogs of this folder in
// front of the packaged resources, a scratch writable directory with its own
// store (a data table written there shadows the fixture one), a 720 x 1280
// view running an empty scene, English texts, a fixed clock and seed, a
// fresh simulated Java side whose adverts answer 1.0 s of game time after
// they are shown, and counters of the "UpdateGold" / "UpdateStars" posts.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "Classes/platform/FullAdsHandler.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "Classes/platform/VideoAdsHandler.h"
#include "Classes/results/GameOver.h"
#include "Classes/results/TopBarLayer.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/SimulatedJava.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

namespace resultstest {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kAnalytics = "cn/kelpmoor/toolkit/FirebaseAnalyticsLibrary";
constexpr const char* kAdmob = "cn/kelpmoor/toolkit/AdmobLibrary";

// The gun table header and one row with the columns these tests care about
// (the rest keep their defaults).
inline std::string gunHeader() {
    return "GunIndex,GunId,GunName,GunType,GunGold,GunIsLevel,GunMaxLevel,GunUpLevel,GunImage,GunIs3D,"
           "GunImageTop,GunCurLevel,GunMusicStr,GunLevelPng,GunChoosePng,GunZhunxinPng,Gun3DC3b,Gun3DC3bSc,"
           "Gun3DPng,Gun3DTopC3b,Gun3DTopC3bSc,GunRotationY,GunRotationYSc,GunZxArmature,GunPosX,GunPosY,"
           "GunRewardExp,GunNeedStar,GunIsChicken\n";
}
inline std::string gunRow(int index, int id, const std::string& name, int type, float rewardExp,
                          int needStar = 0) {
    std::ostringstream row;
    row << index << ',' << id << ',' << name << ',' << type << ",0,0,5,100,,0,,1,,,,,,,,,,,,,,," << rewardExp
        << ',' << needStar << ",0\n";
    return row.str();
}

class ResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        engine::Clock::setFixedStart(1704628800.0);  // 2024-01-07T12:00:00Z
        engine::Random::getInstance()->seed(11);
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        engine::AudioEngine::getInstance()->reset();
        engine::NotificationCenter::getInstance()->removeEverything();
        engine::GLView* view = engine::GLView::createWithFrameSize("test", engine::Size(720, 1280));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::SHOW_ALL);
        director->setOpenGLView(view);

        char pattern[] = "/tmp/rb_results_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tmp_ = pattern;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(tmp_ + "/");
        files->setSearchPaths({std::string(RB_SOURCE_DIR) + "/tests/game/results/fixtures/",
                               std::string(RB_SOURCE_DIR) + "/Resources/"});
        ASSERT_TRUE(store()->open(tmp_ + "/settings.db"));
        // A test group and a finished first game, so the start-up draws
        // nothing.
        store()->setIntegerForKey("mChickenNum", 1);
        store()->setBoolForKey("mFirstGame", false);
        // The one-time gift already given; the gift tests take it back.
        store()->setIntegerForKey("mRewardType", 1);

        auto java = std::make_unique<engine::SimulatedJava>();
        java_ = java.get();
        engine::JavaBridge::setBackend(std::move(java));
        MultiLanguageManager::getInstance()->setCurLanguageType(
            MultiLanguageManager::languageTypeFromCode("en"));
        MultiLanguageManagerLabel::getInstance()->init("data/language.json");

        GameData::destroyInstance();
        resetAdverts();
        MobileAdsLibrary::registerNativeCallbacks();

        scene_ = engine::Scene::create();
        director->runWithScene(scene_);
        director->mainLoop(kFrame);  // the scene enters

        engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
        center->addObserver(
            this, [this](engine::Ref*) { ++goldPosts_; }, "UpdateGold");
        center->addObserver(
            this, [this](engine::Ref*) { ++starPosts_; }, "UpdateStars");
    }

    void TearDown() override {
        resetAdverts();
        GameData::destroyInstance();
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

    static void resetAdverts() {
        MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
        ads->cleanRewardedCallbacks();
        ads->setIsBannerShow(false);
        VideoAdsHandler::getInstance()->cleanVideoCallbacks();
        FullAdsHandler::getInstance()->cleanFullCallbacks();
    }

    static engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }
    static GameData* data() { return GameData::getInstance(); }

    // Shadows a fixture table (before start()).
    void writeData(const std::string& name, const std::string& text) {
        const std::filesystem::path path = std::filesystem::path(tmp_) / "data" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // A start of the game on the current store, with the song catalog, and
    // the recorders emptied.
    GameData* start() {
        GameData::destroyInstance();
        GameData* gameData = GameData::getInstance();
        gameData->addSongList(true);
        java_->takeCalls();
        engine::AudioEngine::getInstance()->takeEvents();
        goldPosts_ = 0;
        starPosts_ = 0;
        return gameData;
    }

    // A game-over screen on the scene for the current song with these
    // results; the callbacks count their calls.
    GameOver* openGameOver(int stars, int score = 1000, int diamonds = 0, int processed = 50,
                           int noteCount = 100) {
        GameOver* over = GameOver::create();
        over->setResultData({processed, noteCount, stars, diamonds, score, 11, 22, 33});
        over->setContinueCallback([this](engine::Ref*) { ++continues_; });
        over->setHomeSceneCallback([this](engine::Ref*) { ++homes_; });
        scene_->addChild(over, 100, "mGameOver");
        over->initView();
        return over;
    }

    // Frames of 1/60 s, the Java side's time passing with them.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->mainLoop(kFrame);
            java_->advance(kFrame);
        }
    }
    void stepSeconds(double seconds) { step(static_cast<int>(seconds * 60.0 + 0.5)); }

    static void touch(engine::TouchKind kind, const engine::Vec2& at) {
        engine::Director::getInstance()->getEventDispatcher()->dispatchTouch(kind, at);
    }
    static void tap(const engine::Vec2& at) {
        touch(engine::TouchKind::BEGAN, at);
        touch(engine::TouchKind::ENDED, at);
    }
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    }

    // A descendant by a path of names ("overPrompt/mGunNode/mGunNodeBar").
    static engine::Node* find(engine::Node* from, const std::string& path) {
        std::stringstream parts(path);
        std::string name;
        while (from != nullptr && std::getline(parts, name, '/')) from = from->getChildByName(name);
        return from;
    }
    static std::string textOf(engine::Node* node) { return node != nullptr ? node->inspectText() : "<none>"; }

    // The analytics events since the last look: "name", "name|key|value" or
    // "name|keys|values".
    std::vector<std::string> takeEvents() {
        std::vector<std::string> out;
        for (const engine::JavaCall& call : takeJava()) {
            if (call.className != kAnalytics || call.method.rfind("trackEvent", 0) != 0) continue;
            std::string text;
            for (const engine::JavaValue& v : call.args) text += (text.empty() ? "" : "|") + v.s;
            out.push_back(text);
        }
        return out;
    }
    // The Java calls since the last look (analytics included).
    std::vector<engine::JavaCall> takeJava() {
        std::vector<engine::JavaCall> calls = java_->takeCalls();
        for (engine::JavaCall& call : calls) seen_.push_back(call);
        return calls;
    }
    // Every Java call of a method so far (takeJava or takeEvents included).
    std::vector<engine::JavaCall> callsOf(const std::string& method) {
        takeJava();
        std::vector<engine::JavaCall> out;
        for (const engine::JavaCall& call : seen_) {
            if (call.method == method) out.push_back(call);
        }
        return out;
    }
    static std::vector<std::string> takeEffects() {
        std::vector<std::string> out;
        for (const engine::AudioEvent& e : engine::AudioEngine::getInstance()->takeEvents()) {
            if (e.op == "playEffect") out.push_back(e.file);
        }
        return out;
    }
    static int countOf(const std::vector<std::string>& list, const std::string& item) {
        int n = 0;
        for (const std::string& s : list) n += s == item;
        return n;
    }

    engine::SimulatedJava* java_ = nullptr;
    std::vector<engine::JavaCall> seen_;
    engine::Scene* scene_ = nullptr;
    std::string tmp_;
    int goldPosts_ = 0;
    int starPosts_ = 0;
    int continues_ = 0;
    int homes_ = 0;
};

}  // namespace resultstest

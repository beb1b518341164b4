// Shared set-up of the home-scene tests: the packaged resources, a scratch
// writable directory with its own store (a test group with the regular song
// list, no automatic gun panel, no latency offset), a 720 x 1280 view,
// English texts, a fixed clock and seed, and a simulated Java side with no
// adverts loaded, whose call record the tests read. A test chooses the stored
// state, then starts the home scene as the loading scene would hand over to
// it, and steps frames of 1/60 s.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/app/HomeScene.h"
#include "Classes/data/GameData.h"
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
#include "engine/base/Random.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/SimulatedJava.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/storage/SettingsStore.h"

namespace hometest {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kAdmob = "cn/kelpmoor/toolkit/AdmobLibrary";
// The first two songs of the packaged list; both ship with the app.
constexpr int kFirstSong = 88306;
constexpr int kSecondSong = 88901;

class HomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        engine::Clock::setFixedStart(1704628800.0);  // 2024-01-07T12:00:00Z
        engine::Random::getInstance()->seed(19);
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        engine::AudioEngine::getInstance()->reset();
        engine::NotificationCenter::getInstance()->removeEverything();
        makeView();

        char pattern[] = "/tmp/rb_home_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tmp_ = pattern;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(tmp_ + "/");
        files->setSearchPaths({std::string(RB_SOURCE_DIR) + "/Resources/"});
        ASSERT_TRUE(store()->open(tmp_ + "/settings.db"));
        store()->setIntegerForKey("mChickenNum", 1);
        store()->setBoolForKey("mShowGunLayer", false);
        store()->setFloatForKey("mCheckTime", 0.0f);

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
    }

    void TearDown() override {
        home_ = nullptr;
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

    static void makeView() {
        engine::GLView* view = engine::GLView::createWithFrameSize("test", engine::Size(720, 1280));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setOpenGLView(view);
    }

    static void resetAdverts() {
        MobileAdsLibrary::getInstance()->cleanRewardedCallbacks();
        VideoAdsHandler::getInstance()->cleanVideoCallbacks();
        FullAdsHandler::getInstance()->cleanFullCallbacks();
    }

    static engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }
    static GameData* data() { return GameData::getInstance(); }
    static engine::Director* director() { return engine::Director::getInstance(); }

    // A start of the game on the stored state: the player state is read, the
    // song catalog loaded (unless `withCatalog` is false), and the home scene
    // replaces the running scene and enters. The audio of the start is kept in
    // startAudio_; the recorders are emptied.
    HomeScene* startHome(bool withCatalog = true) {
        if (engine::Director::getInstance()->getRunningScene() != nullptr) {
            // A new process: the old scene and every timer go first.
            home_ = nullptr;
            resetAdverts();
            engine::Director::getInstance()->reset();
            makeView();
            AdData::destroyInstance();
        }
        GameData::destroyInstance();
        if (withCatalog) data()->addSongList(true);
        engine::AudioEngine::getInstance()->takeEvents();
        HomeScene* home = HomeScene::create();
        EXPECT_NE(home, nullptr);
        home_ = home;
        engine::Director::getInstance()->runWithScene(home);
        step();
        java_->takeCalls();
        startAudio_ = engine::AudioEngine::getInstance()->takeEvents();
        return home;
    }

    // Writes a chart for a song into the writable "song/" folder (it wins over
    // the packaged one): blocks at the centre of the line, where the crosshair
    // rests, at these times in ms.
    void writeChart(int songId, const std::vector<int>& timesMs) {
        data()->setBlockAttributeMap(std::to_string(songId), {});
        std::filesystem::create_directories(tmp_ + "/song");
        std::ofstream out(tmp_ + "/song/" + std::to_string(songId) + ".csv");
        out << "id,time,posX,type,sound,other,bpm,speed\n";
        int id = 1;
        for (int t : timesMs) out << id++ << "," << t << ",256,1,c1,0,120,1\n";
    }

    // Replaces the packaged song list with these rows of it (by song id, in
    // this order).
    void writeSongList(const std::vector<int>& songIds) {
        const std::string packaged =
            engine::FileUtils::getInstance()->getStringFromFile("data/song_list.csv");
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < packaged.size()) {
            size_t end = packaged.find('\n', start);
            if (end == std::string::npos) end = packaged.size();
            lines.push_back(packaged.substr(start, end - start));
            start = end + 1;
        }
        ASSERT_FALSE(lines.empty());
        std::string text = lines[0] + "\n";
        for (int id : songIds) {
            const std::string key = "," + std::to_string(id) + ",";
            bool found = false;
            for (size_t i = 1; i < lines.size() && !found; ++i) {
                if (lines[i].find(key) != std::string::npos && lines[i].find(key) == lines[i].find(',')) {
                    text += lines[i] + "\n";
                    found = true;
                }
            }
            ASSERT_TRUE(found) << id;
        }
        std::filesystem::create_directories(tmp_ + "/data");
        std::ofstream(tmp_ + "/data/song_list.csv", std::ios::binary) << text;
    }

    // Frames of 1/60 s, with the Java side's time passing as the host does it.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->mainLoop(kFrame);
            java_->advance(kFrame);
        }
    }
    // Steps until `done` holds, at most `seconds` of game time.
    bool stepUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }

    static void tap(const engine::Vec2& at) {
        engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
        events->dispatchTouch(engine::TouchKind::BEGAN, at);
        events->dispatchTouch(engine::TouchKind::ENDED, at);
    }
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    }

    // The first node of that name below `from` (depth first), or null.
    static engine::Node* findNode(engine::Node* from, const std::string& name) {
        if (from == nullptr) return nullptr;
        for (engine::Node* child : from->getChildren()) {
            if (child->getName() == name) return child;
            if (engine::Node* found = findNode(child, name)) return found;
        }
        return nullptr;
    }

    // How many children of the scene carry the name.
    int countChildren(const std::string& name) const {
        int n = 0;
        for (engine::Node* child : home_->getChildren()) n += child->getName() == name;
        return n;
    }

    // The Java calls to the advert class since the last look.
    std::vector<std::string> takeAdvertCalls() {
        std::vector<std::string> out;
        for (const engine::JavaCall& call : java_->takeCalls()) {
            if (call.className == kAdmob) out.push_back(call.method);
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

    engine::SimulatedJava* java_ = nullptr;
    HomeScene* home_ = nullptr;
    std::vector<engine::AudioEvent> startAudio_;
    std::string tmp_;
};

}  // namespace hometest

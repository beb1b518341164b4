// Shared set-up of the home-scene tests: the game-test environment with a
// store holding a test group with the regular song list, no automatic gun
// panel and no latency offset, and a simulated Java side with no adverts
// loaded, whose call record the tests read. A test chooses the stored state,
// then starts the home scene as the loading scene would hand over to it, and
// steps frames of 1/60 s.
#pragma once

#include <string>
#include <vector>

#include "Classes/app/HomeScene.h"
#include "tests/support/GameTestEnv.h"

namespace hometest {

using gametest::kAdmob;
using gametest::kFrame;
// The first two songs of the packaged list; both ship with the app.
constexpr int kFirstSong = 88306;
constexpr int kSecondSong = 88901;

class HomeTest : public gametest::GameTest {
protected:
    HomeTest() : GameTest("home", 19) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        java_->setAdsMode(engine::SimulatedJava::AdsMode::None);
    }

    void storeDefaults() override {
        store()->setIntegerForKey("mChickenNum", 1);
        store()->setBoolForKey("mShowGunLayer", false);
        store()->setFloatForKey("mCheckTime", 0.0f);
    }

    // A start of the game on the stored state: the player state is read, the
    // song catalog loaded (unless `withCatalog` is false), and the home scene
    // replaces the running scene and enters. The audio of the start is kept in
    // startAudio_; the recorders are emptied.
    HomeScene* startHome(bool withCatalog = true) {
        if (engine::Director::getInstance()->getRunningScene() != nullptr) {
            // A new process: the old scene and every timer go first.
            home_ = nullptr;
            gametest::resetAdverts();
            engine::Director::getInstance()->reset();
            gametest::makeView();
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
        std::vector<gametest::ChartRow> rows;
        for (int t : timesMs) rows.push_back({t});
        GameTest::writeChart(songId, rows);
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
        scratch_.write("data/song_list.csv", text);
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

    HomeScene* home_ = nullptr;
    std::vector<engine::AudioEvent> startAudio_;
};

}  // namespace hometest

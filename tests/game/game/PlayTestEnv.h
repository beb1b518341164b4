// Shared set-up of the play-layer tests: the game-test environment with a
// store that is past the first game, with no automatic gun panel and no
// latency offset, the song catalog, an empty scene running, and a simulated
// Java side with no adverts loaded, whose call record the tests read. A test
// writes its own chart for a packaged song ("song/<id>.csv" in the writable
// directory wins over the packaged one), opens the play layer on it and
// steps frames of 1/60 s.
#pragma once

#include <string>
#include <vector>

#include "Classes/game/BlockSprite.h"
#include "Classes/game/HomeLayer.h"
#include "tests/support/GameTestEnv.h"

namespace playtest {

using gametest::kAnalytics;
using gametest::kFrame;
// The song of most tests: BPM 120, 3 hearts, background group 3 of 3.
constexpr int kSong = 88001;
// The tutorial song: BPM 100, 5 hearts, background group 1 of 2.
constexpr int kTutorialSong = 88306;
constexpr float kLineY = 512.0f;  // 0.4 x 1280
constexpr float kCentreX = 360.0f;

// One chart row (bpm is stored but not used by the flight).
using Row = gametest::ChartRow;

class PlayTest : public gametest::GameTest {
protected:
    PlayTest() : GameTest("play", 16) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        java_->setAdsMode(engine::SimulatedJava::AdsMode::None);
        data()->addSongList(true);
        scene_ = gametest::runEmptyScene();
        forgetRecords();
    }

    // Not a first game, no automatic gun panel, no latency offset.
    void storeDefaults() override {
        store()->setIntegerForKey("mChickenNum", 1);
        store()->setBoolForKey("mFirstGame", false);
        store()->setBoolForKey("mShowGunLayer", false);
        store()->setFloatForKey("mCheckTime", 0.0f);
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

    // A tap, by default on the open field.
    static void tap(const engine::Vec2& at = engine::Vec2(360.0f, 300.0f)) { Tools::tap(at); }

    // A drag of `dx` points in one move event.
    static void drag(float dx, const engine::Vec2& from = engine::Vec2(360.0f, 300.0f)) {
        Tools::drag(from, {dx});
    }

    // A tap on a node's centre (buttons).
    static void tapNode(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Size size = node->getContentSize();
        tap(node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f)));
    }

    engine::Node* crosshair() const { return layer_->getChildByName("mCrosshair"); }
    engine::Node* child(const std::string& name) const { return layer_->getChildByName(name); }
    // The analytics calls since the last look, as "method name|a|b|...".
    std::vector<std::string> analytics() {
        std::vector<std::string> out;
        for (const engine::JavaCall& call : java_->takeCalls()) {
            if (call.className != kAnalytics) continue;
            out.push_back(call.args.empty() ? call.method : call.method + "|" + joinArgs(call));
        }
        return out;
    }
    // The audio operations since the last look.
    static std::vector<engine::AudioEvent> audioEvents() {
        return engine::AudioEngine::getInstance()->takeEvents();
    }

    HomeLayer* layer_ = nullptr;
    int handOvers_ = 0;
};

}  // namespace playtest

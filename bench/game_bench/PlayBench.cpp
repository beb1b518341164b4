// One frame of the play layer in full flight: a dense chart keeps about 100
// blocks on screen (long blocks among them), every block is hit, and the
// frame runs updateBlocks with the judgement, the displays and every action
// and effect it starts. The same at about 10 and 1,000 blocks shows how the
// cost grows.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Classes/data/GameData.h"
#include "Classes/game/HomeLayer.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Timing.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/SimulatedJava.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "tests/support/SingletonReset.h"

namespace {

constexpr float kFrame = static_cast<float>(engine::kDefaultFrameInterval);
constexpr int kSong = 88001;       // BPM 120
constexpr int kChartSeconds = 60;  // enough for the warm-up and every measured frame
constexpr int kWarmUpFrames = 420;
constexpr int kMeasuredFrames = 2400;

// For about 100 blocks on screen: a plain block every 120 ms near the centre,
// and two long blocks (a head and five segments each) a second between them:
// about 20 new blocks a second, spawned 5 s ahead. For `liveBlocks` blocks,
// that many times as many blocks a second; as at most one row spawns a
// frame, plain rows stay at most 20 a second and long ones make up the rest.
std::string denseChart(int liveBlocks) {
    struct Note {
        int ms;
        int x;
        bool longBlock;
    };
    const double scale = liveBlocks / 100.0;
    const double blocksPerSecond = (1000.0 / 120.0 + 6.0 * 2.0) * scale;
    const double plainMs = std::max(120.0 / scale, 50.0);
    const double longMs = 6000.0 / (blocksPerSecond - 1000.0 / plainMs);
    std::vector<Note> notes;
    for (int k = 0;; ++k) {
        const int ms = static_cast<int>(std::lround(1000 + k * plainMs));
        if (ms >= kChartSeconds * 1000) break;
        notes.push_back(
            {ms, 230 + (ms / 120 % 6) * 10, false});  // within 40 points of the centre: all perfect+
    }
    for (int k = 0;; ++k) {
        const int ms = static_cast<int>(std::lround(1060 + k * longMs));
        if (ms >= kChartSeconds * 1000) break;
        notes.push_back({ms, 256, true});
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.ms < b.ms; });
    std::string text = "id,time,posX,type,sound,other,bpm,speed\n";
    int id = 1;
    for (const Note& n : notes) {
        text += std::to_string(id++) + "," + std::to_string(n.ms) + "," + std::to_string(n.x) +
                (n.longBlock ? ",3,d1,2,120,1\n" : ",1,c1,0,120,1\n");
    }
    return text;
}

// The engine and the game as the tests set them up, with the play layer
// running the dense chart.
class PlayWorkspace {
public:
    explicit PlayWorkspace(int liveBlocks) {
        std::string templ = (std::filesystem::temp_directory_path() / "rb_game_bench_XXXXXX").string();
        std::vector<char> buffer(templ.begin(), templ.end());
        buffer.push_back('\0');
        dir_ = ::mkdtemp(buffer.data()) ? std::string(buffer.data()) + "/" : std::string();
        engine::setLogEcho(false);
        engine::Clock::setFixedStart(1704628800.0);
        engine::Random::getInstance()->seed(16);

        gametest::resetGameSingletons();
        engine::Director* director = engine::Director::getInstance();
        engine::View* view = engine::View::createWithFrameSize("bench", engine::Size(720, 1280));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::SHOW_ALL);
        director->setView(view);
        engine::FileUtils::getInstance()->setWritablePath(dir_);
        engine::FileUtils::getInstance()->setSearchPaths({std::string(RB_SOURCE_DIR) + "/Resources/"});
        engine::SettingsStore* store = engine::SettingsStore::getInstance();
        store->open(dir_ + "settings.db");
        store->setIntegerForKey("mChickenNum", 1);
        store->setBoolForKey("mFirstGame", false);
        store->setBoolForKey("mShowGunLayer", false);
        store->setFloatForKey("mCheckTime", 0.0f);
        std::filesystem::create_directories(dir_ + "song");
        std::ofstream(dir_ + "song/" + std::to_string(kSong) + ".csv") << denseChart(liveBlocks);

        auto java = std::make_unique<engine::SimulatedJava>();
        java->setAdsMode(engine::SimulatedJava::AdsMode::None);
        engine::JavaBridge::setBackend(std::move(java));
        GameData::getInstance()->addSongList(true);
        GameData::getInstance()->setCurSong(kSong);

        engine::Scene* scene = engine::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(kFrame);
        layer_ = HomeLayer::create();
        layer_->setName("mHomeLayer");
        scene->addChild(layer_, 100);
        director->mainLoop(kFrame);
        engine::EventDispatcher* events = director->getEventDispatcher();
        events->dispatchTouch(engine::TouchKind::BEGAN, engine::Vec2(360, 300));
        events->dispatchTouch(engine::TouchKind::ENDED, engine::Vec2(360, 300));
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
        engine::AudioEngine::getInstance()->takeEvents();
    }

    ~PlayWorkspace() {
        gametest::resetGameSingletons();
        engine::SettingsStore::getInstance()->close();
        engine::Clock::useRealTime();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        engine::setLogEcho(true);
    }

    void frame() { engine::Director::getInstance()->mainLoop(kFrame); }
    const HomeLayer* layer() const { return layer_; }

private:
    std::string dir_;
    HomeLayer* layer_ = nullptr;
};

void BM_PlayFrame(benchmark::State& state) {
    PlayWorkspace workspace(static_cast<int>(state.range(0)));
    double liveBlocks = 0.0;
    for (auto _ : state) {
        workspace.frame();
        liveBlocks += static_cast<double>(workspace.layer()->liveBlocks.size());
    }
    if (workspace.layer()->isGameEnded || workspace.layer()->getLives() < 3) {
        state.SkipWithError("the run did not stay in full flight");
    }
    state.counters["live_blocks"] = benchmark::Counter(liveBlocks, benchmark::Counter::kAvgIterations);
    state.counters["combo"] = workspace.layer()->getCombo();
}
BENCHMARK(BM_PlayFrame)
    ->Arg(100)
    ->Arg(10)
    ->Arg(1000)
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

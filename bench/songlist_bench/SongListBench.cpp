// The home song list with 200 songs: building it (the catalog read, the
// header, the recommended card and the first screen of cards), and scrolling
// it, one frame at a time as a finger would, by one screen. Allocations are
// counted on the scrolling frames once every cell has been made.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Classes/data/GameData.h"
#include "Classes/gui/ozkUITableView.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "Classes/menus/SongLayer.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Timing.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/SimulatedJava.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TableView.h"
#include "engine/scene/TableViewCell.h"
#include "engine/storage/SettingsStore.h"
#include "tests/support/SingletonReset.h"

namespace {

// Atomic because any thread may allocate. Relaxed order is enough for a counter that guards no
// other data.
std::atomic<long long> allocations{0};

}  // namespace

// Replaces the program-wide operator new, so allocations by the engine and the standard library
// count too; the default new[] forwards here. A size of 0 asks malloc for 1 byte, because
// malloc(0) may return null and that would be taken for failure.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
// Memory now comes from malloc, so each replaced delete has to give it back with free.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr float kFrame = static_cast<float>(engine::kDefaultFrameInterval);
constexpr int kSongs = 200;
// A finger moves about this far in a frame of a brisk scroll.
constexpr float kStepPerFrame = 24.0f;

// 200 songs, every fifth locked behind gold, every seventh behind stars,
// some hot or new: every kind of card.
std::string songList() {
    std::ostringstream out;
    out << "SongNum,SongId,SongName,SongMp3Id,SongMp3rId,SongCsvId,SongVal,SongTiles,SongBpm,SongIcon,"
           "SongAuthor,SongManufacturer,SongIsDownload,SongIsGet,SongIsHot,SongStar1,SongStar2,SongStar3,"
           "SongType,SongIsNew,SongHp,SongDifficulty,SongBgNum,SongRewardType,SongBgCount,SongUpdate,"
           "SongRecStr,SongNeedStar,SongIsChicken\n";
    const int icons[] = {88001, 88003, 88105, 88207, 88306, 88316, 88412, 88520, 88633, 88901, 88902, 88916};
    // Values have to follow the header's order. With i = 1 the row has id 70001, SongVal 101 and
    // icon 88003, since 1 % 5 is 1; with i = 3 it has SongVal 0 and SongNeedStar 30, since 3 % 7
    // is 3. Row i = 31 meets both conditions.
    for (int i = 0; i < kSongs; ++i) {
        const int id = 70000 + i;
        const bool gold = i % 5 == 1;
        const bool stars = i % 7 == 3;
        out << i + 1 << ',' << id << ",Song number " << i << ',' << id << ',' << id << ',' << id << ','
            << (gold ? 100 + i : 0) << ",100,120," << icons[i % 12] << ",Artist " << i % 17 << ",Studio,"
            << (i % 3 == 0 ? 1 : 0) << ',' << (gold || stars ? 1 : 0) << ',' << (i % 4 == 0 ? 0 : 1)
            << ",5,10,15,1," << (i % 6 == 0 ? 0 : 1) << ",3," << i % 3 << ",2,diamond,2,1,,"
            << (stars ? 30 : 0) << ",0\n";
    }
    return out.str();
}

// Puts the process-wide engine and game singletons into a known state around a temporary folder.
// As that state is shared, only one workspace may exist at a time. build() makes or replaces the
// list and frame() runs one main loop on it.
class ListWorkspace {
public:
    ListWorkspace() {
        std::string templ = (std::filesystem::temp_directory_path() / "rb_songlist_bench_XXXXXX").string();
        // mkdtemp changes its argument, so it gets a writable, null-terminated copy. The slash
        // added to the result is relied on by the paths built from dir_ below.
        std::vector<char> buffer(templ.begin(), templ.end());
        buffer.push_back('\0');
        dir_ = ::mkdtemp(buffer.data()) ? std::string(buffer.data()) + "/" : std::string();
        engine::setLogEcho(false);
        // A fixed clock start and a fixed seed give each run the same starting time and random
        // sequence.
        engine::Clock::setFixedStart(1704628800.0);
        engine::Random::getInstance()->seed(16);

        gametest::resetGameSingletons();
        engine::Director* director = engine::Director::getInstance();
        engine::View* view = engine::View::createWithFrameSize("bench", engine::Size(720, 1280));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::SHOW_ALL);
        director->setView(view);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(dir_);
        files->setSearchPaths({std::string(RB_SOURCE_DIR) + "/Resources/"});
        std::filesystem::create_directories(dir_ + "data");
        // An ofstream does not create folders, hence the line above. The temporary closes the file
        // at the end of this statement, before anything reads the list.
        std::ofstream(dir_ + "data/song_list.csv") << songList();
        engine::SettingsStore* store = engine::SettingsStore::getInstance();
        store->open(dir_ + "settings.db");
        store->setIntegerForKey("mChickenNum", 1);  // the regular song list
        store->setBoolForKey("mFirstGame", false);
        engine::JavaBridge::setBackend(std::make_unique<engine::SimulatedJava>());
        MultiLanguageManager::getInstance()->setCurLanguageType(
            MultiLanguageManager::languageTypeFromCode("en"));
        MultiLanguageManagerLabel::getInstance()->init("data/language.json");

        scene_ = engine::Scene::create();
        director->runWithScene(scene_);
        director->mainLoop(kFrame);
    }

    // The store is closed before its folder is deleted; the clock and log echo, switched in the
    // constructor, are put back for whatever runs next.
    ~ListWorkspace() {
        gametest::resetGameSingletons();
        engine::SettingsStore::getInstance()->close();
        engine::Clock::useRealTime();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        engine::setLogEcho(true);
    }

    // A new home list of the 200 songs on the scene (the catalog read again).
    SongLayer* build() {
        // The old list leaves the scene first, and list_ is not used again until it gets the new
        // one. Destroying GameData makes getInstance() start afresh, so the catalog is read on
        // every build. The pointer returned is good until the next build.
        if (list_ != nullptr) list_->removeFromParent();
        GameData::destroyInstance();
        GameData::getInstance()->addSongList(true);
        list_ = SongLayer::create();
        scene_->addChild(list_);
        list_->initView(true, 0);
        return list_;
    }

    void frame() { engine::Director::getInstance()->mainLoop(kFrame); }

private:
    std::string dir_;
    engine::Scene* scene_ = nullptr;
    SongLayer* list_ = nullptr;
};

// Times a build plus one main loop with the new list. The row count is checked afterwards, so a
// catalog that failed to load is reported as an error and not as a fast build.
void BM_SongListBuild(benchmark::State& state) {
    ListWorkspace workspace;
    int rows = 0;
    for (auto _ : state) {
        rows = workspace.build()->getRowCount();
        workspace.frame();
    }
    if (rows != kSongs) state.SkipWithError(("the list holds " + std::to_string(rows) + " songs").c_str());
}
BENCHMARK(BM_SongListBuild)->Unit(benchmark::kMillisecond);

// One iteration scrolls one screen (the list's height), frame by frame,
// down the list and back up at its ends.
void BM_SongListScrollScreen(benchmark::State& state) {
    ListWorkspace workspace;
    SongLayer* list = workspace.build();
    engine::TableView* table = list->getTableView()->getTableView();
    const float screen = list->getListHeight();
    // Rounded to the nearest whole frame: a height of 1000 gives 41.67, so 42 frames.
    const int framesPerScreen = static_cast<int>(screen / kStepPerFrame + 0.5f);
    float direction = 1.0f;
    auto step = [&] {
        engine::Vec2 offset = table->getContentOffset();
        offset.y += direction * kStepPerFrame;
        if (offset.y > table->maxContainerOffset().y || offset.y < table->minContainerOffset().y) {
            // Past an end the step is undone and taken the other way. With a maximum of 0 and an
            // offset of -10, adding 24 gives 14; turning round and taking off 48 gives -34, one
            // step back from -10.
            direction = -direction;
            offset.y += 2.0f * direction * kStepPerFrame;
        }
        table->setContentOffset(offset);
        workspace.frame();
    };
    // Every cell made: once down the whole list and back.
    const int warmUp = static_cast<int>(2.0f * (table->getContentSize().height) / kStepPerFrame) + 2;
    for (int i = 0; i < warmUp; ++i) step();

    // Frames that bring a row into view refill a cell; the others only move
    // the list. Their allocations are counted apart.
    auto shownRows = [&] {
        // -1 stands for no row yet. The cells are not assumed to come in order: rows 4, 3, 5 give
        // the pair (3, 5).
        ssize_t first = -1;
        ssize_t last = -1;
        for (engine::TableViewCell* cell : table->getVisibleCells()) {
            if (first < 0 || cell->getIdx() < first) first = cell->getIdx();
            if (cell->getIdx() > last) last = cell->getIdx();
        }
        return std::make_pair(first, last);
    };
    long long frames = 0;
    long long moving = 0;
    long long movingAllocations = 0;
    long long refills = 0;
    long long refillAllocations = 0;
    for (auto _ : state) {
        for (int i = 0; i < framesPerScreen; ++i) {
            const std::pair<ssize_t, ssize_t> before = shownRows();
            // Read after the first shownRows() and again before the second, so neither call's own
            // allocations are counted.
            const long long counted = allocations.load();
            step();
            const long long made = allocations.load() - counted;
            state.PauseTiming();
            if (shownRows() == before) {
                ++moving;
                movingAllocations += made;
            } else {
                ++refills;
                refillAllocations += made;
            }
            state.ResumeTiming();
        }
        frames += framesPerScreen;
    }
    auto ratio = [](long long a, long long b) {
        // A kind of frame that never occurred gives 0 and not a division by zero.
        return b > 0 ? static_cast<double>(a) / static_cast<double>(b) : 0.0;
    };
    state.counters["frames_per_screen"] = framesPerScreen;
    state.counters["allocs_moving_frame"] = ratio(movingAllocations, moving);
    state.counters["allocs_refill_frame"] = ratio(refillAllocations, refills);
}
BENCHMARK(BM_SongListScrollScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The data layer's load times: a long chart read, parsed and cached, and the
// catalogs the game loads at start-up.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/data/GameData.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"

namespace {

// At 125 ms a row the chart runs for 2,500 s.
constexpr int kChartRows = 20000;

// A scratch writable directory with its own store, and GameData on it.
class Workspace {
public:
    Workspace() {
        std::string templ = (std::filesystem::temp_directory_path() / "rb_data_bench_XXXXXX").string();
        // mkdtemp writes the final name over the XXXXXX in place, so it needs a writable,
        // null-terminated copy. The added slash lets later code join paths by plain concatenation.
        std::vector<char> buffer(templ.begin(), templ.end());
        buffer.push_back('\0');
        dir_ = ::mkdtemp(buffer.data()) ? std::string(buffer.data()) + "/" : std::string();
        engine::setLogEcho(false);
        engine::FileUtils::getInstance()->setWritablePath(dir_);
        engine::FileUtils::getInstance()->setSearchPaths({std::string(RB_SOURCE_DIR) + "/Resources"});
        engine::SettingsStore::getInstance()->open(dir_ + "settings.db");
        engine::SettingsStore::getInstance()->setIntegerForKey("mChickenNum", 1);
        // Drops an instance left by an earlier benchmark, so the new one is created with the paths
        // and store set above.
        GameData::destroyInstance();
        GameData::getInstance();
    }
    // Tears down in order of use: GameData, the pooled objects, the store, and last the directory
    // that holds the store's file.
    ~Workspace() {
        GameData::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
        engine::SettingsStore::getInstance()->close();
        // With an error code, remove_all reports file system errors there instead of throwing out
        // of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        engine::setLogEcho(true);
    }

    void write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path path(dir_ + relative);
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text has been written
        // out before a load reads the file.
        std::ofstream(path, std::ios::binary) << text;
    }

private:
    std::string dir_;
};

std::string makeChart(int rows) {
    std::string text = "id,time,x,type,sound,other,bpm,speed\n";
    char line[128];
    for (int i = 1; i <= rows; ++i) {
        // Row 7 reads "7,875,259,3,c8,4,128,1.25": time 7 * 125, x 7 * 37, and type 3 with other 4
        // as on every seventh row. The modulo keeps x within 0 to 512: row 14 gives 518 % 513 = 5.
        // Sounds cycle through c1 to c12.
        std::snprintf(line, sizeof line, "%d,%d,%d,%d,c%d,%d,128,1.25\n", i, i * 125, (i * 37) % 513,
                      i % 7 == 0 ? 3 : 1, i % 12 + 1, i % 7 == 0 ? 4 : 0);
        text += line;
    }
    return text;
}

void BM_ChartLoad(benchmark::State& state) {
    Workspace workspace;
    workspace.write("song/90001.csv", makeChart(kChartRows));
    GameData* data = GameData::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the second iteration would find the chart in the cache and time a lookup
        // instead of a parse. It runs with the timer paused, as does the draining of the pool.
        data->clearBlockAttributeMaps();
        engine::AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
        std::vector<BlockAttribute*> list = data->getBlockAttributeMap("90001");
        benchmark::DoNotOptimize(list.data());
        // The frame end that follows a load.
        engine::AutoreleasePool::getInstance()->clear();
        // Reads only the list's length, never the blocks behind its pointers, as the pool has been
        // drained by now.
        if (list.size() != static_cast<size_t>(kChartRows)) state.SkipWithError("chart not loaded");
    }
    // Adds a rate in chart rows per second to the report.
    state.SetItemsProcessed(state.iterations() * kChartRows);
}
BENCHMARK(BM_ChartLoad)->Unit(benchmark::kMillisecond);

// The song, gun, skin and recommendation tables: the shipped ones (arg 0), or
// full 200-row tables (arg 200).
void BM_CatalogLoad(benchmark::State& state) {
    Workspace workspace;
    const int rows = static_cast<int>(state.range(0));
    // With 0 rows nothing is written, and the tables come from the Resources search path.
    if (rows > 0) {
        std::string songs = "header\n", guns = "header\n", skins = "header\n", recs = "header\n";
        char line[512];
        for (int i = 1; i <= rows; ++i) {
            // The quoted title holds a comma, so the parser's quote handling is timed too. The
            // three linked song ids wrap round and stay within the table: of 200 rows, row 199
            // links 80200, 80001 and 80002.
            std::snprintf(line, sizeof line,
                          "%d,%d,\"Song %d, live\",%d,%d,%d,100,120,128,%d,Artist %d,Studio,%d,%d,%d,5,10,15,"
                          "1,%d,3,1,2,diamond,2,1,%d_%d_%d,%d,0\n",
                          i, 80000 + i, i, 80000 + i, 80000 + i, 80000 + i, i % 20, i, i % 2, i % 3, i % 4,
                          i % 5, 80001 + i % rows, 80001 + (i + 1) % rows, 80001 + (i + 2) % rows,
                          i % 6 == 0 ? 5 : 0);
            songs += line;
            std::snprintf(
                line, sizeof line,
                "%d,%d,Gun %d,%d,300,0,5,150,home/g%d.png,0,top%d.png,1,cv/gun-%d/,lv.png,ch.png,zx.png,"
                "p.c3b,14.0,t.jpg,s.c3b,1.0,-145.0,0.11,zx_1_1,0.5,-0.6,10.0,0,0\n",
                i, i, i, i % 3, i, i, i);
            guns += line;
            // The doubled percent signs leave a literal %d in the file: skin 7 gets
            // "wf7_pic_%d.png".
            std::snprintf(line, sizeof line,
                          "%d,%d,Skin %d,%d,500,wf%d_pic_%%d.png,1.0,wf%d_kuai_%%d_%%d.plist,0\n", i, i, i,
                          i % 2, i, i);
            skins += line;
            // Each row lists the same seven and three songs, whose ids are all in the song table
            // written above once it has 7 rows.
            std::snprintf(line, sizeof line, "lang%d,%d_%d_%d_%d_%d_%d_%d,%d_%d_%d\n", i, 80001, 80002, 80003,
                          80004, 80005, 80006, 80007, 80001, 80002, 80003);
            recs += line;
        }
        workspace.write("data/song_list.csv", songs);
        workspace.write("data/gun.csv", guns);
        workspace.write("data/skin.csv", skins);
        workspace.write("data/rec_list.csv", recs);
    }
    GameData* data = GameData::getInstance();
    for (auto _ : state) {
        data->addSongList(true);
        data->addGunList();
        data->addSkinList();
        data->addRecList(true);
        // Inside the timed part, so releasing the pooled objects counts towards the load time.
        engine::AutoreleasePool::getInstance()->clear();
        if (data->getSongCount() == 0 || data->getGunCount() == 0) state.SkipWithError("tables not loaded");
    }
}
BENCHMARK(BM_CatalogLoad)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

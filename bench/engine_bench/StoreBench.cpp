// Cost of durable settings writes: 10,000 setter calls of mixed types per
// iteration, each one committed before it returns, as the game's setters do.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"

namespace {

constexpr int kSetsPerIteration = 10000;

void BM_StoreSet(benchmark::State& state) {
    char templ[] = "/tmp/rb_storebench_XXXXXX";
    if (mkdtemp(templ) == nullptr) {
        state.SkipWithError("cannot create a temporary directory");
        return;
    }
    const std::string dir = templ;
    engine::SettingsStore store;
    if (!store.open(dir + "/settings.db")) {
        state.SkipWithError("cannot open the store");
        return;
    }

    // Key names shaped like the game's: a few scalars and per-song records.
    std::vector<std::string> keys;
    for (int k = 0; k < 40; ++k) keys.push_back("mSongStar" + std::to_string(88300 + k));
    for (const char* k : {"Gold", "mCheckTime", "mBgmVolume", "IsVoiceEnable", "mCurRecStr", "mCurGun"}) {
        keys.push_back(k);
    }

    int counter = 0;
    bool ok = true;
    for (auto _ : state) {
        for (int n = 0; n < kSetsPerIteration; ++n, ++counter) {
            const std::string& key = keys[static_cast<size_t>(counter) % keys.size()];
            switch (counter % 5) {
                case 0:
                    ok = store.setIntegerForKey(key, counter) && ok;
                    break;
                case 1:
                    ok = store.setBoolForKey(key, (counter & 8) != 0) && ok;
                    break;
                case 2:
                    ok = store.setFloatForKey(key, static_cast<float>(counter) * 0.01f) && ok;
                    break;
                case 3:
                    ok = store.setDoubleForKey(key, counter * 0.001) && ok;
                    break;
                default:
                    ok = store.setStringForKey(key, std::to_string(counter) + ";12;7") && ok;
                    break;
            }
        }
    }
    if (!ok) state.SkipWithError("a set failed");
    state.SetItemsProcessed(state.iterations() * kSetsPerIteration);

    store.close();
    const std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) engine::log("StoreBench: cannot remove %s", dir.c_str());
}

}  // namespace

// Bar: below 300 ms per iteration in a Release build.
BENCHMARK(BM_StoreSet)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

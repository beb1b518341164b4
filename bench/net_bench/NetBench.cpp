// Download throughput on loopback: the engine's Downloader (worker thread,
// temporary file, rename, completion delivered by draining MainThreadQueue)
// against a plain blocking libcurl transfer of the same file to a file.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/net/Downloader.h"
#include "engine/net/MainThreadQueue.h"
#include "tests/support/LoopbackServer.h"

namespace {

constexpr size_t kFileSize = 64u * 1024 * 1024;

// The server is given a pointer to body, and members are destroyed in reverse order, so body has
// to stay declared before server.
struct Fixture {
    std::string body;
    rbtest::LoopbackServer server;
    std::string dir;
    bool ready = false;

    Fixture() : body(kFileSize, '\0') {
        uint32_t x = 1;
        for (auto& c : body) {
            // Unsigned arithmetic wraps at 32 bits, and the start value 1 gives the same bytes on
            // every run. The top byte is kept: the first step makes 1015568748, whose top byte is
            // 60.
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        server.serveBody("/big.bin", &body);
        char tmpl[] = "/tmp/rb_net_bench_XXXXXX";
        // On failure dir stays empty, which keeps ready false.
        if (mkdtemp(tmpl)) dir = tmpl;
        ready = server.start() && !dir.empty();
    }
    ~Fixture() {
        unlink((dir + "/ours.bin").c_str());
        unlink((dir + "/baseline.bin").c_str());
        // rmdir takes only an empty folder, so both targets are unlinked first.
        rmdir(dir.c_str());
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DownloadLoopback(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("loopback server did not start");
        return;
    }
    const std::string target = f.dir + "/ours.bin";
    engine::Downloader downloader;
    bool done = false;
    std::string error;
    // Both callbacks run inside queue->drain() on this thread, so they can set plain locals by
    // reference.
    downloader.onFileTaskSuccess = [&](const engine::DownloadTask&) { done = true; };
    downloader.onTaskError = [&](const engine::DownloadTask&, int code, int internal,
                                 const std::string& text) {
        error = std::to_string(code) + "/" + std::to_string(internal) + " " + text;
        done = true;
    };
    auto* queue = engine::MainThreadQueue::getInstance();
    for (auto _ : state) {
        // Cleared before the task is created; a flag left from the last pass would end the wait at
        // once.
        done = false;
        downloader.createDownloadFileTask(f.server.url("/big.bin"), target);
        while (!done) queue->drain();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            // SkipWithError does not leave the loop by itself.
            break;
        }
        state.PauseTiming();
        unlink(target.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}
// Wall time, because the transfer runs on another thread than the one waiting here.
BENCHMARK(BM_DownloadLoopback)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CurlBaseline(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("loopback server did not start");
        return;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string target = f.dir + "/baseline.bin";
    const std::string url = f.server.url("/big.bin");
    for (auto _ : state) {
        FILE* file = std::fopen(target.c_str(), "wb");
        // A new handle each time, so no connection is reused between passes.
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // With no write function set, libcurl writes the body to this FILE* with fwrite.
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        const CURLcode code = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        // Closed inside the timed part, so flushing the last buffered bytes counts too.
        std::fclose(file);
        if (code != CURLE_OK) {
            state.SkipWithError(curl_easy_strerror(code));
            break;
        }
        state.PauseTiming();
        unlink(target.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_CurlBaseline)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The song importer on a three-minute song: a 128 kbit/s stereo mp3 made
// from the content pack's "Midnight Arcade" (124 BPM) played over and over.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Classes/import/SongImporter.h"

namespace {

namespace fs = std::filesystem;

// At 44100 Hz this comes to 180 × 44100 = 7,938,000 frames per channel.
constexpr double kSongSeconds = 180.0;

// A scratch folder with the three-minute mp3, made once.
const std::string& workDir() {
    // The lambda runs once, on the first call, so both benchmarks share one song. Each failed step
    // returns an empty string, which is kept as well: later calls get it again and do not retry.
    static const std::string dir = [] {
        std::string pattern = (fs::temp_directory_path() / "rb_import_bench_XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so pattern holds the folder's path
        // from here on.
        if (::mkdtemp(pattern.data()) == nullptr) return std::string();
        SF_INFO in{};
        SNDFILE* source =
            sf_open((std::string(RB_SOURCE_DIR) + "/Resources/cv/88316.mp3").c_str(), SFM_READ, &in);
        if (source == nullptr) return std::string();
        std::vector<float> mono(static_cast<size_t>(in.frames));
        sf_readf_float(source, mono.data(), in.frames);
        sf_close(source);
        const size_t frames = static_cast<size_t>(kSongSeconds * in.samplerate);
        std::vector<float> stereo(frames * 2);
        // Both channels get the same sample, and the modulo starts the clip again at its end: with
        // a clip of 1000 samples, frame 1000 takes sample 0 and fills slots 2000 and 2001.
        for (size_t i = 0; i < frames; ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i % mono.size()];
        SF_INFO out{};
        out.samplerate = in.samplerate;
        out.channels = 2;
        out.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        SNDFILE* song = sf_open((pattern + "/song.mp3").c_str(), SFM_WRITE, &out);
        if (song == nullptr) return std::string();
        int mode = SF_BITRATE_MODE_CONSTANT;
        // Both encoder settings have to be given before the first frames are written.
        sf_command(song, SFC_SET_BITRATE_MODE, &mode, sizeof(mode));
        double quality = 0.5;  // about 128 kbit/s
        sf_command(song, SFC_SET_COMPRESSION_LEVEL, &quality, sizeof(quality));
        sf_writef_float(song, stereo.data(), static_cast<sf_count_t>(frames));
        // Closing flushes the encoder, so the file is complete before its path is handed out.
        sf_close(song);
        return pattern;
    }();
    return dir;
}

// The whole import: fingerprint, decoding, analysis, chart, links and table,
// into an empty writable directory each time.
void BM_ImportThreeMinuteSong(benchmark::State& state) {
    // Called before the loop, so making the song is not part of the measured time.
    const std::string dir = workDir();
    if (dir.empty()) {
        state.SkipWithError("cannot make the three-minute song");
        return;
    }
    const std::string data = dir + "/data/";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        // With an error_code the call does not throw, and a folder that does not exist yet is no
        // error.
        fs::remove_all(data, ec);
        state.ResumeTiming();
        const ImportResult result = SongImporter(data).importFile(dir + "/song.mp3");
        if (!result.ok()) state.SkipWithError(importErrorMessage(result.error));
        benchmark::DoNotOptimize(result.song.notes);
    }
}

// Decoding and charting alone.
void BM_ChartThreeMinuteSong(benchmark::State& state) {
    const std::string dir = workDir();
    if (dir.empty()) {
        state.SkipWithError("cannot make the three-minute song");
        return;
    }
    for (auto _ : state) {
        ImportError error = ImportError::None;
        // An empty chart is the sign of failure; error then supplies the text.
        const std::string chart =
            SongImporter::makeChart(dir + "/song.mp3", ChartMaker::Density::Normal, 1, &error, nullptr);
        if (chart.empty()) state.SkipWithError(importErrorMessage(error));
        benchmark::DoNotOptimize(chart.data());
    }
}

}  // namespace

BENCHMARK(BM_ImportThreeMinuteSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartThreeMinuteSong)->Unit(benchmark::kMillisecond);

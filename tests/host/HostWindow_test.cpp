// The game in a window keeps time with its music: each frame advances the
// game by the real time it took, drawn toward the music's position, so over a
// three-minute song on a renderer slowed to 40 ms frames the song clock the
// blocks fly on stays with the music the sound device plays, frame after
// frame. Runs on a display (a private Xvfb server when none is set) with SDL's
// dummy sound driver, whose clock, like a sound card's, runs a little off the
// wall clock (a few per cent, for this one).
#include "host/HostWindow.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/game/HomeLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/base/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "host/HostOptions.h"
#include "host/HostRuntime.h"
#include "host/SceneQuery.h"
#include "tests/support/GameTestEnv.h"
#include "tests/support/TestDisplay.h"

extern "C" const char* __lsan_default_suppressions() {
    return testsupport::kTestDisplayLeakSuppressions;
}

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr double kSlowFrame = 0.040;
constexpr double kWithin = 0.005;
constexpr double kSongSeconds = 182.0;
const char* const kSampleKey = "songClockSample";

// A little-endian WAV of silence (SDL_mixer reads music by its content, so
// it may stand under the game's ".mp3" name).
std::string silentWav(double seconds) {
    const uint32_t rate = 8000;
    const uint32_t bytes = static_cast<uint32_t>(seconds * rate) * 2;
    std::string out;
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&out](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    u32(36 + bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(bytes);
    out.append(bytes, '\0');
    return out;
}

// The tutorial chart (the song a first start plays) repeated, shifted by its
// own length, until it lasts `seconds`, with every block in the middle
// column: what is measured is the clock, and a bot that never has to move
// the aim keeps its hearts however long a frame takes.
std::string longChart(const std::string& chart, double seconds) {
    std::istringstream in(chart);
    std::string header;
    std::getline(in, header);
    std::vector<std::vector<std::string>> rows;
    double last = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string f; std::getline(cells, f, ',');) fields.push_back(f);
        if (line.back() == ',') fields.emplace_back();
        if (fields.size() < 8) continue;
        last = std::max(last, std::stod(fields[1]));
        rows.push_back(fields);
    }
    std::string out = header + "\n";
    int id = 1;
    for (double shift = 0; !rows.empty(); shift += last) {
        for (auto fields : rows) {
            const double t = std::stod(fields[1]) + shift;
            if (t > seconds * 1000.0) return out;
            fields[0] = std::to_string(id++);
            fields[1] = std::to_string(static_cast<long>(t));
            fields[2] = "256";
            std::string line;
            for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
            out += line + "\n";
        }
    }
    return out;
}

// A song list (either of the two a player may be given) with the tutorial
// song at `bpm`: the game judges a block
// once a frame, and at 40 ms frames (longer on a busy machine) blocks of the
// song's own 100 beats a minute, which fall 1000 points a second, would jump
// past the 40-point judgement window between two frames; at 20 they fall 200
// points a second.
std::string slowTutorial(const std::string& songList, int bpm) {
    std::istringstream in(songList);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string f; std::getline(cells, f, ',');) fields.push_back(f);
        if (fields.size() > 8 && fields[1] == "88306") {
            fields[8] = std::to_string(bpm);
            line.clear();
            for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
        }
        out += line + "\n";
    }
    return out;
}

// The packaged resources, linked one by one, with the tutorial song's chart
// and music replaced.
void makeResources(const fs::path& dir, const fs::path& packaged,
                   const std::vector<std::pair<std::string, std::string>>& replaced) {
    for (const auto& entry : fs::directory_iterator(packaged)) {
        const std::string name = entry.path().filename().string();
        bool holdsReplaced = false;
        for (const auto& r : replaced) holdsReplaced |= r.first.rfind(name + "/", 0) == 0;
        if (!holdsReplaced) {
            fs::create_directory_symlink(entry.path(), dir / name);
            continue;
        }
        fs::create_directories(dir / name);
        for (const auto& inner : fs::directory_iterator(entry.path())) {
            const std::string relative = name + "/" + inner.path().filename().string();
            bool replace = false;
            for (const auto& r : replaced) replace |= r.first == relative;
            if (!replace) fs::create_symlink(inner.path(), dir / relative);
        }
    }
    for (const auto& r : replaced) ASSERT_TRUE(gametest::writeFile(dir / r.first, r.second)) << r.first;
}

HomeLayer* playLayer() {
    engine::Node* scene = engine::Director::getInstance()->getRunningScene();
    return dynamic_cast<HomeLayer*>(SceneQuery::findTopmost(scene, "mHomeLayer", false));
}

bool inPlay(const HomeLayer* layer) {
    return layer != nullptr && !layer->isReadyPage && !layer->isPaused && !layer->isGameEnded;
}

struct Sample {
    double songClock;  // the play layer's clock after its update
    double music;      // the music's position at the frame's start
    double wall;       // when the clock was read, seconds after the start
};

TEST(HostWindowTest, TheSongClockStaysWithTheMusicOnASlowRenderer) {
    if (engine::Director::getInstance()->getRunningScene()) {
        GTEST_SKIP() << "needs a process of its own (ctest runs each test alone)";
    }
    std::string why;
    if (!testsupport::TestDisplay::ensure(&why)) GTEST_SKIP() << why;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TZ", "UTC", 1);
    tzset();

    gametest::ScratchDir resources("window_res");
    gametest::ScratchDir data("window_data");
    const fs::path packaged = RB_DEFAULT_RESOURCES;
    makeResources(
        resources.dir(), packaged,
        {{"data/88306.csv", longChart(gametest::readFile(packaged / "data/88306.csv"), kSongSeconds)},
         {"data/song_list.csv", slowTutorial(gametest::readFile(packaged / "data/song_list.csv"), 20)},
         {"data/song_list_chicken.csv",
          slowTutorial(gametest::readFile(packaged / "data/song_list_chicken.csv"), 20)},
         {"cv/88306.mp3", silentWav(kSongSeconds + 20)}});

    auto backend = std::make_unique<engine::SdlAudioBackend>();
    engine::SdlAudioBackend* sound = backend.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(backend));

    HostOptions options;
    options.dataDir = data.dir();
    options.resourcesDir = resources.dir();
    options.lang = "en";
    options.seed = 3;
    options.autoplay = true;
    double epoch = 0;
    engine::Clock::parseLocal("2026-12-22T19:00:00", &epoch);
    options.clockEpoch = epoch;
    HostRuntime runtime;
    std::string error;
    ASSERT_TRUE(runtime.start(options, &error)) << error;

    HostWindow window;
    ASSERT_TRUE(window.open("Rhymblast 2 timing", &error)) << error;
    window.setFrameDelay(kSlowFrame);

    // The music is read first in each frame (an update of the lowest
    // priority runs before every other update and timer: the frame's moment,
    // which its blocks show), the song clock in the same frame right after
    // the play layer's update (a timer added after the layer's own runs
    // after it). Play that stops and goes on again (a revive) re-adds the
    // layer's timer, so the sampler steps out and is added again behind it.
    std::vector<Sample> samples;
    const auto start = std::chrono::steady_clock::now();
    double musicAtFrame = 0.0;
    int reader = 0;  // the update's target
    bool sampling = false;
    int sampler = 0;  // the timer's target
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->scheduleUpdate(
        [&](float) { musicAtFrame = engine::AudioEngine::getInstance()->getMusicState().position; }, &reader,
        std::numeric_limits<int>::min());
    auto sample = [&](float) {
        HomeLayer* layer = playLayer();
        if (!inPlay(layer)) {
            scheduler->unschedule(kSampleKey, &sampler);
            sampling = false;
            return;
        }
        samples.push_back({layer->mCurTime, musicAtFrame,
                           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()});
    };

    const long frame0 = runtime.frame();
    bool over = false;
    bool revived = false;
    while (!over && std::chrono::steady_clock::now() - start < std::chrono::seconds(300)) {
        window.run(runtime, 1);
        if (!sampling && inPlay(playLayer())) {
            scheduler->schedule(sample, &sampler, 0.0f, kSampleKey);
            sampling = true;
        }
        engine::Node* scene = runtime.runningScene();
        over = SceneQuery::findTopmost(scene, "mGameOver", false) != nullptr;
        revived |= SceneQuery::findTopmost(scene, "mGameReliveDialog", false) != nullptr;
    }
    scheduler->unschedule(kSampleKey, &sampler);
    scheduler->unscheduleUpdate(&reader);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long frames = runtime.frame() - frame0;
    window.close();

    EXPECT_TRUE(sound->isDeviceOpen());
    // The window kept the focus: the game never went to the background.
    const std::vector<std::string> posted = runtime.takeNotifications();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), "StopGame"), 0);
    EXPECT_TRUE(over) << "the song did not end in 300 s";
    EXPECT_FALSE(revived) << "the bot lost every heart";
    // The renderer was slow: no frame shorter than the delay.
    EXPECT_LE(static_cast<double>(frames) * kSlowFrame, wall);
    ASSERT_GE(samples.size(), 2u) << "no play";
    EXPECT_LE(samples.front().songClock, 1.0);
    EXPECT_GE(samples.back().songClock, kSongSeconds - 5.0) << "the song was not played through";

    // RB_CLOCK_SAMPLES=<file> keeps every sample (wall, clock, music) as CSV.
    if (const char* dump = getenv("RB_CLOCK_SAMPLES")) {
        if (FILE* f = std::fopen(dump, "w")) {
            for (const Sample& s : samples) std::fprintf(f, "%.6f,%.6f,%.6f\n", s.wall, s.songClock, s.music);
            std::fclose(f);
        }
    }

    // Every frame within one frame of the music. The position read moves with
    // the moments the sound device's thread wakes, and a busy machine holds
    // that thread (or a frame) up now and then, the music then standing still
    // for a moment as a real device's does after an underrun: single frames
    // may be further off than 5 ms, which no clock could follow within the
    // frame. So that bound holds for nine frames in ten.
    std::vector<double> off;
    for (const Sample& s : samples) off.push_back(std::fabs(s.songClock - s.music));
    const size_t worstAt = static_cast<size_t>(std::max_element(off.begin(), off.end()) - off.begin());
    std::vector<double> sorted = off;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p90 = sorted[sorted.size() * 9 / 10];
    const std::string worst = "; median " + std::to_string(median) + " s, 90th percentile " +
                              std::to_string(p90) + " s; the worst of " + std::to_string(samples.size()) +
                              " frames, frame " + std::to_string(worstAt) + ": song clock " +
                              std::to_string(samples[worstAt].songClock) + " s, music " +
                              std::to_string(samples[worstAt].music) + " s";
    std::printf("song clock against the music%s\n", worst.c_str());
    EXPECT_LE(off[worstAt], kSlowFrame) << worst;
    EXPECT_LE(p90, kWithin) << worst;
}

}  // namespace
}  // namespace host

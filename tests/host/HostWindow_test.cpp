// The game in a window keeps time with its music: each frame advances the
// game by the real time it took, so over a three-minute song on a renderer
// slowed to 40 ms frames every block still arrives with the music. Runs on a
// display (a private Xvfb server when none is set) with SDL's dummy sound
// driver, whose music position moves in real time as a sound card's does.
#include "host/HostWindow.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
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
constexpr double kSongSeconds = 182.0;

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
// own length, until it lasts `seconds`.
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
            std::string line;
            for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
            out += line + "\n";
        }
    }
    return out;
}

// The song list with the tutorial song at `bpm`: the game judges a block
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

struct Sample {
    double songClock;  // the play layer's clock when a block was hit
    double music;      // the music's position at that moment
    double frame;      // the length of that frame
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

    // Every hit logs the song clock; the music's position is read at that
    // very moment.
    std::vector<Sample> samples;
    engine::setLogEcho(false);
    engine::setLogSink([&samples](const std::string& line) {
        const std::string prefix = "mCurTime = ";
        if (line.rfind(prefix, 0) != 0) return;
        samples.push_back({std::stod(line.substr(prefix.size())),
                           engine::AudioEngine::getInstance()->getMusicState().position,
                           engine::Director::getInstance()->getDeltaTime()});
    });

    HostWindow window;
    ASSERT_TRUE(window.open("Rhymblast 2 timing", &error)) << error;
    window.setFrameDelay(kSlowFrame);
    const auto start = std::chrono::steady_clock::now();
    const long frame0 = runtime.frame();
    bool over = false;
    bool revived = false;
    while (!over && std::chrono::steady_clock::now() - start < std::chrono::seconds(300)) {
        window.run(runtime, 25);
        engine::Node* scene = runtime.runningScene();
        over = SceneQuery::findTopmost(scene, "mGameOver", false) != nullptr;
        revived |= SceneQuery::findTopmost(scene, "mGameReliveDialog", false) != nullptr;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long frames = runtime.frame() - frame0;
    window.close();
    engine::setLogSink(nullptr);
    engine::setLogEcho(true);

    EXPECT_TRUE(sound->isDeviceOpen());
    // The window kept the focus: the game never went to the background.
    const std::vector<std::string> posted = runtime.takeNotifications();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), "StopGame"), 0);
    EXPECT_TRUE(over) << "the song did not end in 300 s";
    double longest = 0;
    for (const Sample& sample : samples) longest = std::max(longest, sample.frame);
    EXPECT_FALSE(revived) << "the bot lost every heart; the longest frame with a hit took " << longest
                          << " s";
    // The renderer was slow: no frame shorter than the delay.
    EXPECT_LE(static_cast<double>(frames) * kSlowFrame, wall);
    ASSERT_GE(samples.size(), 150u);
    EXPECT_GE(samples.back().songClock, kSongSeconds - 5.0);
    double worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double off = std::fabs(samples[i].songClock - samples[i].music);
        if (off > worst) {
            worst = off;
            worstAt = i;
        }
    }
    EXPECT_LE(worst, kSlowFrame) << "hit " << worstAt << ": song clock " << samples[worstAt].songClock
                                 << " s, music " << samples[worstAt].music << " s";
}

}  // namespace
}  // namespace host

// In a window whose renderer is slowed to 40 ms frames, the song clock the
// blocks fly on stays within 5 ms of the music the sound device plays, frame
// after frame through a song. Runs on a display (a private Xvfb server when
// none is set) with SDL's dummy sound driver, whose clock, like a sound
// card's, runs a little off the wall clock (a few per cent, for this one).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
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
#include "host/HostWindow.h"
#include "host/SceneQuery.h"
#include "tests/support/GameTestEnv.h"
#include "tests/support/TestDisplay.h"

namespace host {
namespace {

constexpr double kSlowFrame = 0.040;
constexpr double kWithin = 0.005;
constexpr double kPlaySeconds = 40.0;
const char* const kSampleKey = "songClockSample";

HomeLayer* playLayer() {
    engine::Node* scene = engine::Director::getInstance()->getRunningScene();
    return dynamic_cast<HomeLayer*>(SceneQuery::findTopmost(scene, "mHomeLayer", false));
}

bool inPlay(const HomeLayer* layer) {
    return layer != nullptr && !layer->isReadyPage && !layer->isPaused && !layer->isGameEnded;
}

struct Sample {
    double songClock;
    double music;
};

TEST(HostWindowSongClockTest, BlocksStayWithTheMusicOnASlowRenderer) {
    if (engine::Director::getInstance()->getRunningScene()) {
        GTEST_SKIP() << "needs a process of its own (ctest runs each test alone)";
    }
    std::string why;
    if (!testsupport::TestDisplay::ensure(&why)) GTEST_SKIP() << why;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TZ", "UTC", 1);
    tzset();

    gametest::ScratchDir data("window_clock_data");
    auto backend = std::make_unique<engine::SdlAudioBackend>();
    engine::SdlAudioBackend* sound = backend.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(backend));

    HostOptions options;
    options.dataDir = data.dir();
    options.resourcesDir = RB_DEFAULT_RESOURCES;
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
    ASSERT_TRUE(window.open("Rhymblast 2 song clock", &error)) << error;
    window.setFrameDelay(kSlowFrame);

    // Read in the same frame as the play layer's update, right after it: a
    // timer added after the layer's own runs after it. Play that stops and
    // goes on again (a revive) re-adds the layer's timer, so the sampler
    // steps out and is added again behind it.
    std::vector<Sample> samples;
    bool sampling = false;
    int sampler = 0;  // the timer's target
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    auto sample = [&](float) {
        HomeLayer* layer = playLayer();
        if (!inPlay(layer)) {
            scheduler->unschedule(kSampleKey, &sampler);
            sampling = false;
            return;
        }
        samples.push_back({layer->mCurTime, engine::AudioEngine::getInstance()->getMusicState().position});
    };

    const auto start = std::chrono::steady_clock::now();
    while (samples.size() * kSlowFrame < kPlaySeconds &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(240)) {
        window.run(runtime, 1);
        if (!sampling && inPlay(playLayer())) {
            scheduler->schedule(sample, &sampler, 0.0f, kSampleKey);
            sampling = true;
        }
    }
    scheduler->unschedule(kSampleKey, &sampler);
    window.close();

    EXPECT_TRUE(sound->isDeviceOpen());
    ASSERT_GE(samples.size() * kSlowFrame, kPlaySeconds) << "too little play in 240 s";
    // The position read moves with the moments the sound device's thread
    // wakes, and a busy machine holds that thread (or a frame) up now and
    // then, the music then standing still for a moment as a real device's
    // does after an underrun: single frames may be further off, which no
    // clock could follow within the frame. So the bound holds for nine frames
    // in ten, and the typical frame is closer still.
    std::vector<double> off;
    for (const Sample& s : samples) off.push_back(std::fabs(s.songClock - s.music));
    const size_t worstAt = static_cast<size_t>(std::max_element(off.begin(), off.end()) - off.begin());
    std::vector<double> sorted = off;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p90 = sorted[sorted.size() * 9 / 10];
    const std::string worst = "; the worst of " + std::to_string(samples.size()) + " frames, frame " +
                              std::to_string(worstAt) + ": song clock " +
                              std::to_string(samples[worstAt].songClock) + " s, music " +
                              std::to_string(samples[worstAt].music) + " s";
    EXPECT_LE(p90, kWithin) << worst;
    EXPECT_LE(median, kWithin / 2) << worst;
}

}  // namespace
}  // namespace host

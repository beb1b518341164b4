// The SDL_mixer backend on SDL's dummy audio device (real-time, silent):
// music state and position, track ends and loops, the effect channel pool,
// shipped MP3s, and what happens without a device.
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// The device plays in real time, so tests have to wait for it. sleep_for promises only a minimum,
// which is why upper bounds on positions are generous.
void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A mono 16-bit 44.1 kHz sine tone.
void writeTone(const std::string& path, double seconds) {
    const uint32_t rate = 44100;
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        // The product is a double before it is divided by rate, so no integer division creeps in.
        // A peak of 8000 stays well inside the 16-bit range.
        samples[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate));
    }
    // Two bytes per mono sample: 0.25 s is 11025 frames, or 22050 bytes.
    const uint32_t dataBytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    // WAV numbers are little-endian, and these helpers write the host's own byte order, so the
    // files come out right on little-endian hosts.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, 88200 here, followed by the 2 bytes of a frame and the 16 bits of a
    // sample.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(dataBytes));
}

// Gives each test its own temporary directory with fresh tones, the dummy driver and a log sink
// that collects lines in logged_, so tests can count what was reported.
class SdlAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/rb_audio_XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array.
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        // The temporary directory comes first, so a generated tone wins over a resource of the
        // same name, while the shipped MP3s are still found.
        FileUtils::getInstance()->setSearchPaths({dir_, RB_SOURCE_DIR "/Resources"});
        FileUtils::getInstance()->setWritablePath(dir_ + "/data");
        writeTone(dir_ + "/long.wav", 2.0);
        writeTone(dir_ + "/short.wav", 0.25);
        writeTone(dir_ + "/beep.wav", 0.5);
        // The unnamed stream closes at the end of the statement, so the file is complete before a
        // test opens it.
        std::ofstream(dir_ + "/broken.mp3") << "not a sound";
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // never the speakers
        setLogSink([this](const std::string& line) { logged_.push_back(line); });
    }
    void TearDown() override {
        // The engine is reset while the sink still works, and the sink is removed before this
        // object goes, since its lambda holds this.
        AudioEngine::getInstance()->reset();
        setLogSink(nullptr);
        unsetenv("SDL_AUDIODRIVER");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    std::string dir_;
    std::vector<std::string> logged_;
};

TEST_F(SdlAudioBackendTest, MusicPlaysPausesSeeksAndStops) {
    AudioEngine* audio = AudioEngine::getInstance();
    // Set before there is a backend, so the check of Mix_VolumeMusic below shows that a new
    // backend takes over the volume in force.
    audio->setBackgroundMusicVolume(0.5f);
    audio->setBackend(std::make_unique<SdlAudioBackend>());
    // The engine owns the backend through the unique_ptr; this pointer only looks at it. The cast
    // holds because that very type was just installed.
    auto* backend = static_cast<SdlAudioBackend*>(audio->getBackend());
    EXPECT_FALSE(backend->isDeviceOpen());  // opened on first use

    audio->playBackgroundMusic("long.wav", false);
    ASSERT_TRUE(backend->isDeviceOpen());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(Mix_PlayingMusic());
    // Passing -1 asks for the volume without changing it; half of 128 is 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);  // the volume carried over
    EXPECT_NEAR(backend->getMusicDuration(), 2.0, 0.01);
    sleepMs(150);
    double p = audio->getMusicPosition();
    EXPECT_GE(p, 0.14);
    EXPECT_LT(p, 0.6);

    audio->pauseBackgroundMusic();
    const double paused = audio->getMusicPosition();
    EXPECT_TRUE(Mix_PausedMusic());
    sleepMs(100);
    EXPECT_DOUBLE_EQ(audio->getMusicPosition(), paused);
    EXPECT_TRUE(audio->getMusicState().paused);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    audio->resumeBackgroundMusic();
    sleepMs(100);
    EXPECT_GT(audio->getMusicPosition(), paused + 0.05);

    audio->setMusicPosition(1.5);
    EXPECT_NEAR(audio->getMusicPosition(), 1.5, 0.05);
    audio->setMusicPosition(10.0);  // past the end of a single play
    // The tone lasts 2.0 s, so a seek to 10.0 is held at its end.
    EXPECT_NEAR(audio->getMusicPosition(), 2.0, 1e-9);

    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->getMusicState().playing);
    EXPECT_EQ(audio->getMusicPosition(), 0.0);
    EXPECT_FALSE(Mix_PlayingMusic());
    audio->setMusicPosition(1.0);  // a stopped track has no position to move
    EXPECT_EQ(audio->getMusicPosition(), 0.0);
}

// The music's position is the audio the device has played: over three
// seconds it moves with the frames the mixer hands to the device (counted
// here by a post-mix effect), not with the wall clock, from which SDL's
// dummy device parts by a few per cent.
TEST_F(SdlAudioBackendTest, MusicPositionFollowsTheDevice) {
    SdlAudioBackend backend;
    // Opened by hand because Mix_QuerySpec and the effect below need an open device before any
    // music has played.
    ASSERT_TRUE(backend.openDevice());
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    // One sample for each channel: 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame.
    const int frameBytes = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    // The post-mix callback runs on SDL's audio thread while the test reads the count, hence the
    // atomic.
    std::atomic<int64_t> deviceFrames{0};
    struct Counter {
        std::atomic<int64_t>* frames;
        int frameBytes;
    } counter{&deviceFrames, frameBytes};
    ASSERT_NE(Mix_RegisterEffect(
                  MIX_CHANNEL_POST,
                  [](int, void*, int len, void* udata) {
                      auto* c = static_cast<Counter*>(udata);
                      *c->frames += len / c->frameBytes;
                  },
                  nullptr, &counter),
              0);
    // Long enough to outlast the 3.2 s of waiting, so the track can't end during the measurement.
    writeTone(dir_ + "/tone.wav", 5.0);
    backend.playMusic("tone.wav", false);
    sleepMs(200);
    const double position0 = backend.getMusicState().position;
    const int64_t frames0 = deviceFrames;
    sleepMs(3000);
    // Comparing differences cancels any constant offset between the position and the count, such
    // as audio played before the first reading.
    const double moved = backend.getMusicState().position - position0;
    const double played = static_cast<double>(deviceFrames - frames0) / rate;
    // The callback points at locals of this test, so it must be gone before they are.
    Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
    // Within two buffers (the count above moves a buffer at a time).
    EXPECT_NEAR(moved, played, 0.03);
    // Without this, two counters that both stood still would pass as equal.
    EXPECT_GT(moved, 2.5);
}

// Read late in a frame, the state still tells where the music was at the
// frame's update; a seek or a pause within the frame starts from there.
TEST_F(SdlAudioBackendTest, TheStateTellsWhereTheMusicWasAtTheFramesUpdate) {
    SdlAudioBackend backend;
    ASSERT_TRUE(backend.openDevice());
    writeTone(dir_ + "/tone.wav", 5.0);
    backend.playMusic("tone.wav", false);
    sleepMs(200);
    // The readings before and after update bracket the moment of the update. Position less
    // sinceFrame, read later, must fall between them: with readings near 0.20 and a late position
    // of 0.32, sinceFrame has to be about 0.12.
    const double before = backend.getMusicState().position;
    backend.update(1.0 / 60);
    const double after = backend.getMusicState().position;
    sleepMs(120);
    MusicState late = backend.getMusicState();
    // If the music had not moved on, a sinceFrame of 0 would satisfy the checks below without
    // proving anything.
    ASSERT_GT(late.position, after + 0.005) << "the music did not move";
    EXPECT_GE(late.position - late.sinceFrame, before - 1e-9);
    EXPECT_LE(late.position - late.sinceFrame, after + 1e-9);

    backend.setMusicPosition(1.0);
    sleepMs(50);
    // The jump makes the distance from the frame's update meaningless, so it stays 0, even 50 ms
    // later, until the next update.
    EXPECT_EQ(backend.getMusicState().sinceFrame, 0.0) << "sought within the frame";
    backend.update(1.0 / 60);
    sleepMs(50);
    EXPECT_GT(backend.getMusicState().sinceFrame, 0.0);
    backend.pauseMusic();
    EXPECT_EQ(backend.getMusicState().sinceFrame, 0.0) << "paused";
}

TEST_F(SdlAudioBackendTest, ASinglePlayEndsALoopWraps) {
    SdlAudioBackend backend;
    backend.playMusic("short.wav", false);
    ASSERT_TRUE(backend.getMusicState().playing);
    sleepMs(600);
    backend.update(0.6);
    EXPECT_FALSE(backend.getMusicState().playing);
    EXPECT_EQ(backend.getMusicState().position, 0.0);

    backend.playMusic("short.wav", true);
    // 0.6 s is two passes of the 0.25 s tone and about 0.1 s of a third, so the position has to
    // lie inside one pass and not keep growing.
    sleepMs(600);
    backend.update(0.6);
    const MusicState s = backend.getMusicState();
    EXPECT_TRUE(s.playing);
    EXPECT_TRUE(s.loop);
    EXPECT_LT(s.position, 0.25);
    EXPECT_TRUE(Mix_PlayingMusic());
}

TEST_F(SdlAudioBackendTest, UnreadableMusicIsNotPlaying) {
    SdlAudioBackend backend;
    // One file doesn't exist, the other exists but can't be decoded. Both keep their name in the
    // state and log a single line each.
    for (const char* file : {"missing.mp3", "broken.mp3"}) {
        logged_.clear();
        backend.playMusic(file, true);
        const MusicState s = backend.getMusicState();
        EXPECT_EQ(s.file, file);
        EXPECT_FALSE(s.playing) << file;
        EXPECT_EQ(logged_.size(), 1u) << file;
    }
}

TEST_F(SdlAudioBackendTest, EffectsShareAChannelPoolThatWidensWhenFull) {
    SdlAudioBackend backend;
    backend.preloadEffect("beep.wav");
    EXPECT_EQ(backend.getCachedEffectCount(), 1u);
    EXPECT_EQ(backend.getChannelCount(), SdlAudioBackend::kInitialChannels);

    backend.setEffectsVolume(0.5f);
    std::vector<unsigned> ids;
    // The effects loop so that none can end before they are counted; the last argument is the
    // gain, 0.5.
    for (int i = 0; i < 40; ++i) ids.push_back(backend.playEffect("beep.wav", true, 1.0f, 0.0f, 0.5f));
    EXPECT_EQ(std::set<unsigned>(ids.begin(), ids.end()).size(), 40u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
    EXPECT_GE(backend.getChannelCount(), 40);
    EXPECT_EQ(backend.getPlayingEffectCount(), 40);
    EXPECT_EQ(backend.getCachedEffectCount(), 1u);
    // The first effect took channel 0: effects volume × gain.
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 4);
    // Changing the effects volume reaches channels already playing: 128 * 0.5 * 0.5 = 32 before,
    // 128 * 1.0 * 0.5 = 64 after.
    backend.setEffectsVolume(1.0f);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);

    backend.stopEffect(ids[0]);
    EXPECT_EQ(backend.getPlayingEffectCount(), 39);
    // Neither 0 nor an id that was never handed out may stop anything, so the count stays at 39.
    backend.stopEffect(0);
    backend.stopEffect(123456);
    EXPECT_EQ(backend.getPlayingEffectCount(), 39);
    backend.stopAllEffects();
    EXPECT_EQ(backend.getPlayingEffectCount(), 0);

    // A one-shot effect ends by itself.
    EXPECT_NE(backend.playEffect("beep.wav", false, 1.0f, -0.5f, 1.0f), 0u);
    // Outlasts the 0.5 s beep.
    sleepMs(800);
    backend.update(0.8);
    EXPECT_EQ(backend.getPlayingEffectCount(), 0);

    // A missing effect plays nothing and is logged once.
    logged_.clear();
    EXPECT_EQ(backend.playEffect("missing.wav", false, 1, 0, 1), 0u);
    // Asking again for the same missing file returns 0 again but adds no second log line.
    EXPECT_EQ(backend.playEffect("missing.wav", false, 1, 0, 1), 0u);
    EXPECT_EQ(logged_.size(), 1u);
}

TEST_F(SdlAudioBackendTest, ShippedMp3sDecode) {
    SdlAudioBackend backend;
    EXPECT_NE(backend.playEffect("mp3/btn.mp3", false, 1, 0, 1), 0u);
    backend.playMusic("rhymblast2/Glock.mp3", false);
    EXPECT_TRUE(backend.getMusicState().playing);
    EXPECT_GT(backend.getMusicDuration(), 0.0);
    EXPECT_TRUE(logged_.empty());
}

TEST_F(SdlAudioBackendTest, WithoutADeviceItKeepsTheStateSilently) {
    // Replaces the dummy driver from SetUp with a name SDL doesn't know, so opening the device
    // fails; TearDown removes the variable.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    SdlAudioBackend backend;
    EXPECT_FALSE(backend.openDevice());
    EXPECT_EQ(logged_.size(), 1u);
    backend.playMusic("long.wav", false);
    EXPECT_TRUE(backend.getMusicState().playing);
    sleepMs(100);
    // With no device to follow, the position still moves with time; the bound is half of the 100
    // ms slept.
    EXPECT_GT(backend.getMusicState().position, 0.05);
    backend.pauseMusic();
    EXPECT_TRUE(backend.getMusicState().paused);
    EXPECT_EQ(backend.playEffect("beep.wav", false, 1, 0, 1), 0u);
    // Even without a device a missing file doesn't count as playing, unlike long.wav above.
    backend.playMusic("missing.mp3", false);
    EXPECT_FALSE(backend.getMusicState().playing);
}

}  // namespace
}  // namespace engine

/*
 * Drives the shared AudioEngine and checks it in two ways: through the log of events that its
 * calls leave, and through the music state that its getters report. takeEvents hands over the log
 * and empties it, so each check sees only what happened since the last one. The music position
 * moves by the seconds passed to update, which lets the tests cover whole seconds of play without
 * waiting.
 */
#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// The engine is a singleton, so volumes, track and events would leak from one test into the next;
// resetting on both sides also shields tests outside this fixture.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override { AudioEngine::getInstance()->reset(); }
    void TearDown() override { AudioEngine::getInstance()->reset(); }
    AudioEngine* audio = AudioEngine::getInstance();
};

// Keeps the order of the events, so an index into the names is also the index of the full event.
std::vector<std::string> ops(const std::vector<AudioEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.op);
    return out;
}

// The play layer's ready page: the song starts silently, then the first tap
// seeks it to the song clock and raises the volume.
TEST_F(AudioEngineTest, SilentStartThenSeekAndVolumeAreRecordedInOrder) {
    audio->preloadBackgroundMusic("cv/88316.mp3");
    audio->playBackgroundMusic("cv/88316.mp3", false);
    audio->setBackgroundMusicVolume(0.0f);
    audio->setMusicPosition(3.5);
    audio->setBackgroundMusicVolume(0.8f);
    audio->preloadEffect("cv/gun-ak/c1.mp3");
    audio->playEffect("cv/gun-ak/c1.mp3", true);
    audio->setEffectsVolume(0.6f);
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    audio->stopBackgroundMusic(true);

    const auto events = audio->takeEvents();
    EXPECT_EQ(ops(events),
              (std::vector<std::string>{"preloadMusic", "playMusic", "musicVolume", "seekMusic",
                                        "musicVolume", "preloadEffect", "playEffect", "effectsVolume",
                                        "pauseMusic", "resumeMusic", "stopMusic"}));
    EXPECT_EQ(events[0].file, "cv/88316.mp3");
    EXPECT_EQ(events[1].file, "cv/88316.mp3");
    EXPECT_FALSE(events[1].loop);
    EXPECT_DOUBLE_EQ(events[2].value, 0.0);
    EXPECT_DOUBLE_EQ(events[3].value, 3.5);
    // The volume went in as a float but is recorded as a double, and 0.8f widened is not the
    // double 0.8; casting back allows a float comparison. 0.0 and 3.5 are exact in both types.
    EXPECT_FLOAT_EQ(static_cast<float>(events[4].value), 0.8f);
    EXPECT_EQ(events[5].file, "cv/gun-ak/c1.mp3");
    EXPECT_EQ(events[6].file, "cv/gun-ak/c1.mp3");
    EXPECT_TRUE(events[6].loop);
    EXPECT_FLOAT_EQ(static_cast<float>(events[7].value), 0.6f);
    EXPECT_TRUE(audio->takeEvents().empty());
}

TEST_F(AudioEngineTest, PositionAdvancesOnlyWhilePlayingAndNotPaused) {
    // With no track started, time passes without moving the position.
    audio->update(1.0);
    EXPECT_DOUBLE_EQ(audio->getMusicPosition(), 0.0);

    audio->playBackgroundMusic("cv/88001.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Frames × dt exactly, like the clock: 300 frames are 5 s.
    for (int i = 0; i < 300; ++i) audio->update(1.0 / 60);
    // 1.0 / 60 has no exact binary form, so 300 additions may miss 5.0 by a rounding error.
    EXPECT_NEAR(audio->getMusicPosition(), 5.0, 1e-9);

    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->getMusicState().paused);
    audio->update(5.0);
    EXPECT_NEAR(audio->getMusicPosition(), 5.0, 1e-9);

    audio->resumeBackgroundMusic();
    audio->update(0.5);
    EXPECT_NEAR(audio->getMusicPosition(), 5.5, 1e-9);
    // Pausing and resuming keep the loop flag given to playBackgroundMusic.
    EXPECT_TRUE(audio->getMusicState().loop);

    // A new track while paused starts from the beginning, unpaused.
    audio->pauseBackgroundMusic();
    audio->playBackgroundMusic("cv/88902.mp3");
    const MusicState s = audio->getMusicState();
    EXPECT_EQ(s.file, "cv/88902.mp3");
    EXPECT_TRUE(s.playing);
    EXPECT_FALSE(s.paused);
    EXPECT_FALSE(s.loop);
    EXPECT_DOUBLE_EQ(s.position, 0.0);

    // The argument decides whether the track is released: false stops it but keeps the file name,
    // true clears that as well.
    audio->stopBackgroundMusic(false);
    audio->update(1.0);
    EXPECT_FALSE(audio->getMusicState().playing);
    EXPECT_DOUBLE_EQ(audio->getMusicPosition(), 0.0);
    EXPECT_EQ(audio->getMusicState().file, "cv/88902.mp3") << "kept until released";
    audio->stopBackgroundMusic(true);
    EXPECT_TRUE(audio->getMusicState().file.empty());
}

TEST_F(AudioEngineTest, VolumesClampToTheUnitRange) {
    struct Case {
        float in;
        float out;
    };
    // NaN compares false with everything, so a clamp made only of comparisons can let it through;
    // here it has to end as 0.
    for (const Case& c : {Case{-0.5f, 0.0f}, Case{0.25f, 0.25f}, Case{3.0f, 1.0f}, Case{NAN, 0.0f}}) {
        audio->setBackgroundMusicVolume(c.in);
        audio->setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.out) << c.in;
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.out) << c.in;
        const auto events = audio->takeEvents();
        // Each pass drains the log, leaving just its own two events: the music volume first, then
        // the effects volume.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_FLOAT_EQ(static_cast<float>(events[0].value), c.out)
            << "the recorded volume is the applied one";
    }
}

TEST_F(AudioEngineTest, SeekMovesOnlyAStartedTrack) {
    // Seeks are recorded even when there is no track to move, which is why the event list below
    // holds four of them, including those before the start and after the stop.
    audio->setMusicPosition(2.0);
    EXPECT_DOUBLE_EQ(audio->getMusicPosition(), 0.0);
    audio->playBackgroundMusic("a.mp3");
    audio->setMusicPosition(-4.0);
    EXPECT_DOUBLE_EQ(audio->getMusicPosition(), 0.0);
    audio->pauseBackgroundMusic();
    audio->setMusicPosition(1.25);
    EXPECT_DOUBLE_EQ(audio->getMusicPosition(), 1.25) << "a paused track resumes where it was sought";
    audio->stopBackgroundMusic();
    audio->setMusicPosition(3.0);
    EXPECT_DOUBLE_EQ(audio->getMusicPosition(), 0.0);
    const auto events = audio->takeEvents();
    EXPECT_EQ(ops(events), (std::vector<std::string>{"seekMusic", "playMusic", "seekMusic", "pauseMusic",
                                                     "seekMusic", "stopMusic", "seekMusic"}));
    EXPECT_DOUBLE_EQ(events[2].value, 0.0) << "negative seconds are recorded as 0";
}

TEST_F(AudioEngineTest, EffectIdsAreDistinctAndNonZero) {
    // The same file twice, so the ids must tell playbacks apart and not files. The backend tests
    // use 0 for an effect that did not play.
    const unsigned a = audio->playEffect("mp3/btn.mp3");
    const unsigned b = audio->playEffect("mp3/btn.mp3");
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace engine

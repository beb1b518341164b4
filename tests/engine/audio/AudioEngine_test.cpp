#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override { AudioEngine::getInstance()->reset(); }
    void TearDown() override { AudioEngine::getInstance()->reset(); }
    AudioEngine* audio = AudioEngine::getInstance();
};

std::vector<std::string> ops(const std::vector<AudioEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.op);
    return out;
}

TEST_F(AudioEngineTest, SilentStartThenSeekAndVolumeAreRecordedInOrder) {
    audio->setBackgroundMusicVolume(0.0f);
    audio->playBackgroundMusic("cv/88316.mp3", false);
    audio->setMusicPosition(3.5);
    audio->setBackgroundMusicVolume(0.8f);
    audio->playEffect("mp3/btn.mp3");

    const auto events = audio->takeEvents();
    EXPECT_EQ(ops(events),
              (std::vector<std::string>{"musicVolume", "playMusic", "seekMusic", "musicVolume", "playEffect"}));
    EXPECT_EQ(events[1].file, "cv/88316.mp3");
    EXPECT_FALSE(events[1].loop);
    EXPECT_DOUBLE_EQ(events[2].value, 3.5);
    EXPECT_FLOAT_EQ(static_cast<float>(events[3].value), 0.8f);
    EXPECT_TRUE(audio->takeEvents().empty());
}

TEST_F(AudioEngineTest, PositionAdvancesOnlyWhilePlayingAndNotPaused) {
    audio->update(1.0f);
    EXPECT_DOUBLE_EQ(audio->getMusicPosition(), 0.0);

    audio->playBackgroundMusic("cv/88001.mp3", true);
    for (int i = 0; i < 60; ++i) audio->update(1.0f / 60);
    EXPECT_NEAR(audio->getMusicPosition(), 1.0, 1e-5);

    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->update(5.0f);
    EXPECT_NEAR(audio->getMusicPosition(), 1.0, 1e-5);

    audio->resumeBackgroundMusic();
    audio->update(0.5f);
    EXPECT_NEAR(audio->getMusicPosition(), 1.5, 1e-5);
    EXPECT_TRUE(audio->getMusicState().loop);

    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->getMusicState().playing);
    EXPECT_TRUE(audio->getMusicState().file.empty());
}

TEST_F(AudioEngineTest, VolumesClampToTheUnitRange) {
    struct Case {
        float in;
        float out;
    };
    for (const Case& c : {Case{-0.5f, 0.0f}, Case{0.25f, 0.25f}, Case{3.0f, 1.0f}}) {
        audio->setBackgroundMusicVolume(c.in);
        audio->setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.out) << c.in;
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.out) << c.in;
    }
}

TEST_F(AudioEngineTest, SeekBeforeAnyMusicIsRecordedButMovesNothing) {
    audio->setMusicPosition(2.0);
    EXPECT_DOUBLE_EQ(audio->getMusicPosition(), 0.0);
    audio->playBackgroundMusic("a.mp3");
    audio->setMusicPosition(-4.0);
    EXPECT_DOUBLE_EQ(audio->getMusicPosition(), 0.0);
    EXPECT_EQ(ops(audio->takeEvents()), (std::vector<std::string>{"seekMusic", "playMusic", "seekMusic"}));
}

}  // namespace
}  // namespace engine

// The results screen's locked next song after its video: once the video has
// unlocked it (and, say, its download then failed), pressing next again opens
// it without a second video.
#include <gtest/gtest.h>

#include "ResultsTestEnv.h"

namespace {

class NextSongTest : public resultstest::ResultsTest {};

TEST_F(NextSongTest, AnUnlockedNextSongOpensWithoutAnotherVideo) {
    start()->setCurSong(88306);
    GameOver* over = openGameOver(1);
    engine::RefPtr<GameOver> keep(over);
    auto* next = dynamic_cast<MySprite*>(find(over, "overPrompt/mBtnBar/mNextSongBtn"));
    ASSERT_NE(next, nullptr);
    // The button was made for a locked song; the song is unlocked since.
    data()->getSongByID(88001)->setSongIsGet(0);
    next->activate();
    EXPECT_TRUE(callsOf("showRewardedAd").empty());
    EXPECT_EQ(data()->getCurSong(), 88001);
    EXPECT_EQ(continues_, 1);
}

}  // namespace

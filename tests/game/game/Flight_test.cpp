// Block spawning and flight on the song clock: heights, velocities, cues,
// long-block pieces, the end of the song and the clock's precision.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayTestEnv.h"
#include "engine/scene/Scale9Sprite.h"

namespace playtest {
namespace {

class FlightTest : public PlayTest {
protected:
    // Moves the crosshair out of every block's way (blocks at x 360).
    void aimAway() { crosshair()->setPositionX(640.0f); }
};

// BPM 120, speed 1: a row at 3.0 s spawned at 0.25 s starts 300 x (11 + 0.5)
// above the line; its velocity brings it there when the clock reads 3.0 s
// plus the latency offset.
TEST_F(FlightTest, SpawnHeightAndVelocityFollowTheClock) {
    struct Case {
        float checkTime;
        float velocity;
        int framesToLine;  // (3.0 + check time - 0.25) x 60
    };
    const Case cases[] = {{0.0f, 3450.0f / 2.75f, 165}, {0.1f, 3450.0f / 2.85f, 171}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkTime);
        writeChart(kSong, {{3000}});
        open();
        data()->setCheckTime(c.checkTime);
        tap();
        aimAway();
        ASSERT_EQ(layer_->liveBlocks.size(), 1u);
        BlockSprite* block = layer_->liveBlocks[0];
        EXPECT_NEAR(block->getPositionY(), kLineY + 3450.0f, 1e-3);
        EXPECT_NEAR(block->getPositionX(), kCentreX, 1e-3);
        EXPECT_NEAR(block->velocity, c.velocity, 1e-2);
        step(c.framesToLine);
        EXPECT_NEAR(layer_->mCurTime, 3.0 + c.checkTime, 1e-4);
        EXPECT_NEAR(block->getPositionY(), kLineY, 0.05);
        layer_->removeFromParent();
    }
}

// Rows whose times fall within one frame spawn on consecutive frames; each
// still reaches the line at its own time.
TEST_F(FlightTest, RowsSpawnOnePerFrameAndKeepTheirOwnTimes) {
    play({{3000}, {3005}, {3010}});
    aimAway();
    EXPECT_EQ(layer_->nextBlockIndex, 2);  // the tap spawns one, its update(0) the next
    step();
    EXPECT_EQ(layer_->nextBlockIndex, 3);
    ASSERT_EQ(layer_->liveBlocks.size(), 3u);
    step(150);
    const float times[] = {3.0f, 3.005f, 3.01f};
    for (int i = 0; i < 3; ++i) {
        const BlockSprite* block = layer_->liveBlocks[i];
        const double expected = kLineY + block->velocity * (times[i] - layer_->mCurTime);
        EXPECT_NEAR(block->getPositionY(), expected, 0.05) << "row " << i;
    }
}

// What each type code and sound key spawns.
TEST_F(FlightTest, TypeCodesPickPictureVisibilityAndPieces) {
    struct Case {
        const char* what;
        float type;
        const char* sound;
        float other;
        bool visible;
        float blockOther;
        const char* picture;
        size_t pieces;  // blocks in liveBlocks for the row
    };
    const Case cases[] = {
        {"plain block", 1.0f, "c1", 0.0f, true, -1.0f, "rhymblast2/wf6_pic_1.png", 1},
        {"small block", 0.5f, "c1", 0.0f, true, -1.0f, "rhymblast2/wf6_pic_2.png", 1},
        {"short block", 2.0f, "c1", 0.0f, true, -1.0f, "rhymblast2/wf6_pic_2.png", 1},
        {"background cue", 5.0f, "c1", 2.0f, false, 2.0f, "rhymblast2/wf6_pic_1.png", 1},
        {"silent row", 1.0f, "", 3.0f, false, -1.0f, "rhymblast2/wf6_pic_1.png", 1},
        {"silent long row", 3.0f, "", 2.0f, false, -1.0f, "rhymblast2/wf6_pic_1.png", 1},
        {"long block", 3.0f, "c2", 2.0f, true, -1.0f, "rhymblast2/wf6_pic_1.png", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Row row{3000};
        row.type = c.type;
        row.sound = c.sound;
        row.other = c.other;
        play({row});
        ASSERT_EQ(layer_->liveBlocks.size(), c.pieces);
        const BlockSprite* head = layer_->liveBlocks[0];
        EXPECT_EQ(head->isVisible(), c.visible);
        EXPECT_EQ(head->getBlockOther(), c.blockOther);
        EXPECT_EQ(head->getBlockStrName(), c.sound);
        EXPECT_FALSE(head->getBlockIsLong());
        EXPECT_EQ(head->inspectImage(), c.picture);
        EXPECT_EQ(head->getParent(), child("mMoveBgNode"));
        layer_->removeFromParent();
    }
}

// Type 3 with other 2: u = 4, a stretch piece of a quarter of the head's
// height, and five segments (four body pieces, an end piece) forming one
// unbroken column above the head.
TEST_F(FlightTest, LongBlockBuildsAnUnbrokenColumnOfSegments) {
    Row row{3000};
    row.type = 3.0f;
    row.other = 2.0f;
    row.sound = "c2";
    play({row});
    ASSERT_EQ(layer_->liveBlocks.size(), 6u);
    BlockSprite* head = layer_->liveBlocks[0];
    const float headHeight = head->getContentSize().height;
    auto* stretch = dynamic_cast<engine::Scale9Sprite*>(head->getChildByName("mBlockLongShow"));
    ASSERT_NE(stretch, nullptr);
    EXPECT_EQ(stretch->inspectImage(), "rhymblast2/wf6_pic_4.png");
    EXPECT_NEAR(stretch->getContentSize().height, 0.25f * headHeight, 1e-4);
    EXPECT_EQ(stretch->getLocalZOrder(), -1);

    float columnTop = head->getPositionY() + headHeight * 0.5f;
    for (size_t k = 1; k < 6; ++k) {
        SCOPED_TRACE(k);
        BlockSprite* segment = layer_->liveBlocks[k];
        EXPECT_TRUE(segment->getBlockIsLong());
        EXPECT_EQ(segment->getBlockStrName(), "c2");
        EXPECT_EQ(segment->velocity, head->velocity);
        EXPECT_EQ(segment->getPositionX(), head->getPositionX());
        EXPECT_EQ(segment->getOpacity(), 0);
        EXPECT_EQ(segment->inspectImage(), k == 5 ? "rhymblast2/wf6_pic_3.png" : "rhymblast2/wf6_pic_4.png");
        EXPECT_EQ(segment->getLocalZOrder(), head->getLocalZOrder());
        auto* show = dynamic_cast<engine::Scale9Sprite*>(segment->getChildByName("mBlockLongShow"));
        ASSERT_NE(show, nullptr);
        const float shown = show->getContentSize().height;
        EXPECT_NEAR(shown, 2.0f * segment->getContentSize().height, 1e-4);
        EXPECT_NEAR(segment->getPositionY() - shown * 0.5f, columnTop, 1e-2);
        columnTop = segment->getPositionY() + shown * 0.5f;
    }
}

TEST_F(FlightTest, SpeedZeroSitsOnTheLine) {
    Row row{3000};
    row.speed = 0.0f;
    row.x512 = 400.0f;  // away from the crosshair
    play({row});
    const BlockSprite* block = layer_->liveBlocks.at(0);
    EXPECT_EQ(block->velocity, 0.0f);
    step(30);
    EXPECT_EQ(block->getPositionY(), kLineY);
}

// A row that is already due when it spawns (here: before the clock's start)
// starts on the line at the chart's pace instead of with an infinite or
// upward speed, and the song still ends.
TEST_F(FlightTest, RowDueAtSpawnStartsOnTheLine) {
    play({{100}, {250}});
    aimAway();
    for (const BlockSprite* block : layer_->liveBlocks) {
        EXPECT_EQ(block->getPositionY(), kLineY);
        EXPECT_EQ(block->velocity, 10.0f * 120.0f);
    }
    step(10);
    EXPECT_TRUE(layer_->liveBlocks.empty());
    EXPECT_TRUE(layer_->isGameEnded);
    EXPECT_EQ(layer_->getProcessedCount(), 2);
}

// The song ends when the screen has no block left: onGameOver 1.0 s after
// the last block is done, once, then the hand-over.
TEST_F(FlightTest, EndOfSongOneSecondAfterTheLastBlock) {
    play({{1000}});
    int frames = 0;
    while (!layer_->liveBlocks.empty() && frames < 120) {
        step();
        ++frames;
    }
    ASSERT_TRUE(layer_->liveBlocks.empty());
    EXPECT_EQ(layer_->getPerfectPlusCount(), 1);
    EXPECT_TRUE(layer_->isGameEnded);
    const double endTime = layer_->mCurTime;
    audioEvents();
    step(59);
    for (const engine::AudioEvent& e : audioEvents()) EXPECT_NE(e.op, "pauseMusic");
    EXPECT_EQ(layer_->mCurTime, endTime);  // the clock stopped with the blocks
    step();
    int pauses = 0;
    for (const engine::AudioEvent& e : audioEvents()) pauses += e.op == "pauseMusic";
    EXPECT_EQ(pauses, 1);
    step(60);
    EXPECT_EQ(handOvers_, 1);
    EXPECT_FALSE(layer_->isVisible());
    layer_->GameCallBack();
    EXPECT_EQ(handOvers_, 1);
}

// The end check does not wait for rows more than 5 s ahead.
TEST_F(FlightTest, GapOfFiveSecondsEndsTheSong) {
    play({{1000}, {10000}});
    step(60);
    EXPECT_TRUE(layer_->isGameEnded);
    EXPECT_EQ(layer_->nextBlockIndex, 1);
    EXPECT_EQ(layer_->getProcessedCount(), 1);
}

TEST_F(FlightTest, EmptyChartEndsAtTheFirstTap) {
    play({});
    EXPECT_TRUE(layer_->isGameEnded);
    step(61);
    EXPECT_EQ(handOvers_, 1);
    EXPECT_EQ(layer_->getResults(), (std::array<int, 8>{0, 0, 0, 0, 0, 0, 0, 0}));
}

// Three minutes of frames: the clock stays within 20 us of frames x dt (a
// single-precision clock drifts by tens of milliseconds).
TEST_F(FlightTest, SongClockDoesNotDriftOverThreeMinutes) {
    std::vector<Row> rows;
    for (int ms = 1000; ms <= 190000; ms += 1000) {
        Row row{ms};
        row.sound = "";  // silent cues keep the song going without a player
        rows.push_back(row);
    }
    play(rows);
    step(10800);
    ASSERT_FALSE(layer_->isGameEnded);
    EXPECT_NEAR(layer_->mCurTime, 0.25 + 10800.0 / 60.0, 20e-6);
}

}  // namespace
}  // namespace playtest

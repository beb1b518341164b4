// The play rules by tables of cases: block shapes and flight, the hit
// windows and their edges, scores and combos, stars, hearts, the aim and the
// ready page's small rules.
#include "Classes/game/PlayRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Vec2;

// What a chart row makes of its block, from its type code, other value and
// sound key.
TEST(PlayRulesTest, RowsMakeBlocksOfTheirShape) {
    struct Case {
        float code, other;
        const char* sound;
        float size;
        bool typed;
        float keptOther;
        bool carriesOther, shown, small, isLong;
        int segments;
        int lastSegment;  // the one k that is the end piece, 0 for none
    };
    const Case cases[] = {
        {1.0f, -1.0f, "c1", 1.0f, true, -1.0f, false, true, false, false, 0, 0},
        {0.5f, -1.0f, "c1", 0.5f, true, -1.0f, false, true, true, false, 0, 0},
        {2.0f, 7.0f, "c1", 0.5f, true, 7.0f, false, true, true, false, 0, 0},
        // Type 3, other 2: a head and five segments, the fifth the end piece.
        {3.0f, 2.0f, "d1", 4.0f, true, 2.0f, false, true, false, true, 5, 5},
        // A negative length counts as 0: three segments.
        {3.0f, -3.0f, "d1", 2.0f, true, 0.0f, false, true, false, true, 3, 3},
        // A fractional length: segments while k < 4.5.
        {3.0f, 0.5f, "d1", 2.5f, true, 0.5f, false, true, false, true, 4, 4},
        // Any other code is its own size.
        {4.0f, 1.0f, "d1", 4.0f, true, 1.0f, false, true, false, true, 5, 5},
        // A background cue keeps its value and is never shown.
        {5.0f, 2.0f, "c1", 5.0f, false, 2.0f, true, false, false, true, 6, 6},
        // No sound key: an invisible block.
        {1.0f, -1.0f, "", 1.0f, true, -1.0f, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code " << c.code << " other " << c.other << " '" << c.sound << "'");
        const PlayRules::BlockShape shape = PlayRules::blockShape(c.code, c.other);
        EXPECT_EQ(shape.size, c.size);
        EXPECT_EQ(shape.typed, c.typed);
        EXPECT_EQ(shape.other, c.keptOther);
        EXPECT_EQ(PlayRules::carriesOther(shape), c.carriesOther);
        EXPECT_EQ(PlayRules::isShown(shape, c.sound), c.shown);
        EXPECT_EQ(PlayRules::isSmallBlock(shape.size), c.small);
        EXPECT_EQ(PlayRules::isLongBlock(shape.size), c.isLong);
        if (!c.isLong) continue;
        EXPECT_EQ(PlayRules::segmentCount(shape.size), c.segments);
        for (int k = 1; k <= c.segments; ++k) {
            EXPECT_EQ(PlayRules::isLastSegment(k, shape.size), k == c.lastSegment) << "segment " << k;
        }
    }
}

// Start height and speed: the block reaches the line when the clock reads
// note time + check time.
TEST(PlayRulesTest, BlocksStartAboveTheLineAndArriveOnTime) {
    struct Case {
        float noteTime, speed;
        double clock;
        float bpm, checkTime;
        double distance;
        float velocity;
    };
    const Case cases[] = {
        // 5.5 beats ahead at BPM 120: 300 x (11 + 0.5).
        {3.0f, 1.0f, 0.25, 120.0f, 0.0f, 3450.0, 3450.0f / 2.75f},
        // A later latency offset: same height, slower.
        {3.0f, 1.0f, 0.25, 120.0f, 0.1f, 3450.0, static_cast<float>(3450.0 / (2.75 + double(0.1f)))},
        // Twice the speed factor: twice the height, the same arrival.
        {3.0f, 2.0f, 0.25, 120.0f, 0.0f, 6900.0, 6900.0f / 2.75f},
        {2.0f, 1.0f, 1.0, 100.0f, 0.0f, 300.0 * (1.0 / 0.3 + 0.5),
         static_cast<float>(300.0 * (1.0 / 0.3 + 0.5))},
        // Speed 0: on the line, standing still.
        {3.0f, 0.0f, 0.25, 120.0f, 0.0f, 0.0, 0.0f},
        // Already due: on the line, falling at the chart's pace.
        {0.2f, 1.0f, 0.25, 120.0f, 0.0f, 0.0, 1200.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "t " << c.noteTime << " speed " << c.speed << " clock " << c.clock);
        const PlayRules::Flight flight =
            PlayRules::blockFlight(c.noteTime, c.speed, c.clock, c.bpm, c.checkTime);
        EXPECT_NEAR(flight.distance, c.distance, 1e-3);
        EXPECT_FLOAT_EQ(flight.velocity, c.velocity);
        if (flight.velocity > 0.0f && flight.distance > 0.0) {
            EXPECT_NEAR(c.clock + flight.distance / flight.velocity, c.noteTime + double(c.checkTime), 1e-5);
        }
    }
}

TEST(PlayRulesTest, RowsSpawnWithinFiveSecondsAndBlocksLeaveBelowTheScreen) {
    EXPECT_TRUE(PlayRules::isDueForSpawn(5.24f, 0.25));
    EXPECT_FALSE(PlayRules::isDueForSpawn(5.25f, 0.25));
    EXPECT_FALSE(PlayRules::isDueForSpawn(10.0f, 1.0));

    EXPECT_TRUE(PlayRules::hasCrossedLine(511.9f, 512.0f));
    EXPECT_FALSE(PlayRules::hasCrossedLine(512.0f, 512.0f));
    EXPECT_TRUE(PlayRules::isBelowScreen(-1280.5f, 1280.0f, 0.0f));
    EXPECT_FALSE(PlayRules::isBelowScreen(-1280.0f, 1280.0f, 0.0f));
    EXPECT_FALSE(PlayRules::isBelowScreen(-1300.0f, 1280.0f, 50.0f));
}

// The horizontal and vertical distance decide hit and grade; a block exactly
// on a window's edge belongs to that window (touching boxes overlap).
TEST(PlayRulesTest, HitWindowsIncludeTheirEdges) {
    struct Case {
        float dx, dy, speed;
        bool hit;
        PlayRules::Grade grade;  // when hit
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, true, PlayRules::kGradePerfectPlus},
        {60.0f, 5.0f, 1.0f, true, PlayRules::kGradePerfectPlus},
        {72.0f, 0.0f, 1.0f, true, PlayRules::kGradePerfectPlus},  // perfect+ edge
        {-72.0f, 0.0f, 1.0f, true, PlayRules::kGradePerfectPlus},
        {72.01f, 0.0f, 1.0f, true, PlayRules::kGradePerfect},
        {90.0f, 0.0f, 1.0f, true, PlayRules::kGradePerfect},
        {96.0f, 0.0f, 1.0f, true, PlayRules::kGradePerfect},  // perfect edge
        {96.01f, 0.0f, 1.0f, true, PlayRules::kGradeGreat},
        {110.0f, 0.0f, 1.0f, true, PlayRules::kGradeGreat},
        {120.0f, 0.0f, 1.0f, true, PlayRules::kGradeGreat},  // hit window edge
        {-120.0f, 0.0f, 1.0f, true, PlayRules::kGradeGreat},
        {120.01f, 0.0f, 1.0f, false, PlayRules::kGradeGreat},
        {130.0f, 0.0f, 1.0f, false, PlayRules::kGradeGreat},
        // Vertically the boxes are 20 x speed high.
        {0.0f, 20.0f, 1.0f, true, PlayRules::kGradePerfectPlus},
        {0.0f, 20.5f, 1.0f, false, PlayRules::kGradeGreat},
        {0.0f, 40.0f, 2.0f, true, PlayRules::kGradePerfectPlus},
        {0.0f, 41.0f, 2.0f, false, PlayRules::kGradeGreat},
    };
    const Vec2 crosshair(360.0f, 512.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy << " speed " << c.speed);
        const Vec2 block = crosshair + Vec2(c.dx, c.dy);
        ASSERT_EQ(PlayRules::isInHitWindow(block, crosshair, c.speed), c.hit);
        if (c.hit) {
            EXPECT_EQ(PlayRules::gradeHit(block, crosshair, c.speed), c.grade);
        }
    }
    // Boxes of different sizes.
    EXPECT_TRUE(PlayRules::boxesOverlap(Vec2(0, 0), 10, 10, Vec2(15, 0), 20, 10));
    EXPECT_FALSE(PlayRules::boxesOverlap(Vec2(0, 0), 10, 10, Vec2(15.5f, 0), 20, 10));
}

// Points by grade and combo, and what each grade does to the tally.
TEST(PlayRulesTest, GradesScoreByTheCombo) {
    struct Case {
        int comboBefore;
        PlayRules::Grade grade;
        int combo, points;
    };
    const Case cases[] = {
        {0, PlayRules::kGradePerfectPlus, 1, 10},   {0, PlayRules::kGradePerfect, 1, 8},
        {9, PlayRules::kGradePerfect, 10, 26},      {18, PlayRules::kGradePerfectPlus, 19, 46},
        {19, PlayRules::kGradePerfectPlus, 20, 48}, {40, PlayRules::kGradePerfect, 41, 46},
        {30, PlayRules::kGradeGreat, 0, 5},         {0, PlayRules::kGradeGreat, 0, 5},
        {12, PlayRules::kGradeMiss, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "combo " << c.comboBefore << " grade " << c.grade);
        PlayRules::Tally before;
        before.score = 100;
        before.combo = c.comboBefore;
        before.perfectPlus = 1;
        before.perfect = 2;
        before.great = 3;
        const PlayRules::Tally after = PlayRules::afterGrade(before, c.grade);
        EXPECT_EQ(after.combo, c.combo);
        EXPECT_EQ(after.score, 100 + c.points);
        EXPECT_EQ(after.perfectPlus, 1 + (c.grade == PlayRules::kGradePerfectPlus));
        EXPECT_EQ(after.perfect, 2 + (c.grade == PlayRules::kGradePerfect));
        EXPECT_EQ(after.great, 3 + (c.grade == PlayRules::kGradeGreat));
        if (c.grade != PlayRules::kGradeMiss) {
            EXPECT_EQ(PlayRules::hitPoints(c.grade, c.combo), c.points);
        }
    }
}

// What the combo shakes, sweeps, shows and sounds at each tier's edge.
TEST(PlayRulesTest, ComboFeedbackByTier) {
    struct Case {
        int combo;
        bool glow;
        int shake, label, backdrop;
        const char* sound;
        const char* sweep;  // from 25 on
    };
    const Case cases[] = {
        {0, false, 0, -1, -1, nullptr, nullptr},
        {0, true, 0, -1, -1, "mp3/lost_combo.mp3", nullptr},
        {1, false, 0, 0, -1, nullptr, nullptr},
        {9, false, 0, 0, -1, nullptr, nullptr},
        {10, false, 5, 1, 0, "mp3/10combo.mp3", nullptr},
        {24, true, 5, 1, 0, nullptr, nullptr},
        {25, true, 10, 2, 1, "mp3/25combo.mp3", "game/aniLine2.png"},
        {49, true, 10, 2, 1, nullptr, "game/aniLine2.png"},
        {50, true, 10, 2, 2, "mp3/50combo.mp3", "game/aniLine1.png"},
        {51, true, 10, 2, 2, nullptr, "game/aniLine1.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "combo " << c.combo << " glow " << c.glow);
        EXPECT_EQ(PlayRules::shakeStrength(c.combo), c.shake);
        EXPECT_EQ(PlayRules::comboLabelTier(c.combo), c.label);
        EXPECT_EQ(PlayRules::comboBackdropTier(c.combo), c.backdrop);
        const char* sound = PlayRules::comboSound(c.combo, c.glow);
        EXPECT_EQ(sound == nullptr, c.sound == nullptr);
        if (sound != nullptr && c.sound != nullptr) {
            EXPECT_STREQ(sound, c.sound);
        }
        if (c.sweep != nullptr) {
            EXPECT_STREQ(PlayRules::sweepPicture(c.combo), c.sweep);
        }
    }
}

// Stars at one third, two thirds and all of the rows, one step per row.
TEST(PlayRulesTest, StarsAtThirdsOfTheChart) {
    struct Case {
        int processed, chartLength, starsBefore;
        float percent;
        int stars;
    };
    const Case cases[] = {
        {2, 9, 0, 200.0f / 9.0f, 0},
        {3, 9, 0, 100.0f / 3.0f, 1},
        {5, 9, 1, 500.0f / 9.0f, 1},
        {6, 9, 1, 200.0f / 3.0f, 2},
        {9, 9, 2, 100.0f, 3},
        {9, 9, 3, 100.0f, 3},
        // One step per row even when more is due.
        {9, 9, 0, 100.0f, 1},
        {1, 1, 0, 100.0f, 1},
        // Past the end the bar stays full.
        {12, 9, 3, 100.0f, 3},
        // No rows: an empty bar, no stars.
        {0, 0, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.processed << " of " << c.chartLength << " with " << c.starsBefore);
        const PlayRules::Progress p = PlayRules::progressAfter(c.processed, c.chartLength, c.starsBefore);
        EXPECT_NEAR(p.percent, c.percent, 1e-4);
        EXPECT_EQ(p.stars, c.stars);
        EXPECT_EQ(p.starEarned, c.stars != c.starsBefore);
    }
}

TEST(PlayRulesTest, HeartsAndTheirCracks) {
    struct Start {
        int hp, lives;
    };
    for (const Start& c : {Start{7, 5}, Start{5, 5}, Start{3, 3}, Start{1, 1}, Start{0, 1}, Start{-2, 1}}) {
        EXPECT_EQ(PlayRules::startingLives(c.hp), c.lives) << "hp " << c.hp;
    }
    struct Change {
        int lives, delta, after;
    };
    // Losses stop at 0; a revive from 0 gives at most 5.
    for (const Change& c :
         {Change{3, -1, 2}, Change{1, -1, 0}, Change{1, -3, 0}, Change{0, 1, 1}, Change{0, 9, 5}}) {
        EXPECT_EQ(PlayRules::livesAfter(c.lives, c.delta), c.after) << c.lives << " + " << c.delta;
    }
    // The crack shows the hearts before the loss.
    EXPECT_STREQ(PlayRules::crackPicture(3), "game/wf1_pic_7_1.png");
    EXPECT_STREQ(PlayRules::crackPicture(2), "game/wf1_pic_7_2.png");
    EXPECT_STREQ(PlayRules::crackPicture(1), "game/wf1_pic_7_3.png");
    EXPECT_STREQ(PlayRules::crackPicture(5), "game/wf1_pic_7_1.png");
}

// The drag moves the crosshair by dx x aim factor; one outside the margins
// goes back to the margin whatever the drag.
TEST(PlayRulesTest, TheAimStaysWithinTheMargins) {
    struct Case {
        float x, dx, factor, after;
    };
    const Case cases[] = {
        {360.0f, 10.0f, 1.5f, 375.0f}, {360.0f, -40.0f, 1.0f, 320.0f}, {100.0f, -30.0f, 1.0f, 70.0f},
        {99.0f, 50.0f, 1.0f, 100.0f},  {99.0f, -50.0f, 1.0f, 100.0f},  {621.0f, -50.0f, 1.0f, 620.0f},
        {620.0f, 10.0f, 1.0f, 630.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayRules::aimedX(c.x, c.dx, c.factor, 720.0f), c.after) << c.x << " + " << c.dx;
    }
    EXPECT_FLOAT_EQ(PlayRules::gunRotationY(-145.0f, 0.11f, 460.0f, 720.0f), -156.0f);
    EXPECT_FLOAT_EQ(PlayRules::gunRotationY(-145.0f, 0.11f, 360.0f, 720.0f), -145.0f);
}

// The crosshair's drift: the first draw that stays within 10 of the rest, or
// after ten draws the way back.
TEST(PlayRulesTest, TheWobbleStaysNearItsRest) {
    struct Case {
        float from, rest;
        std::vector<float> draws;
        float step;
        size_t drawsUsed;
    };
    const std::vector<Case> cases = {
        {0.0f, 0.0f, {3.0f}, 3.0f, 1},
        {8.0f, 0.0f, {4.0f, 2.0f, -2.0f}, 2.0f, 2},
        {10.0f, 0.0f, {0.0f}, 0.0f, 1},
        {-10.0f, 0.0f, {-5.0f, -1.0f, 5.0f}, 5.0f, 3},
        {10.0f, 0.0f, std::vector<float>(12, 5.0f), -10.0f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from);
        size_t used = 0;
        const float step = PlayRules::wobbleStep(c.from, c.rest, [&] { return c.draws[used++]; });
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(used, c.drawsUsed);
    }
}

TEST(PlayRulesTest, ReadyPageRules) {
    // The guide hand swipes for 1.8 s (one slow move) and ends where it began.
    float dx = 0.0f;
    float seconds = 0.0f;
    int slow = 0;
    for (const PlayRules::Swipe& move : PlayRules::guideSwipe()) {
        dx += move.dx;
        seconds += move.seconds;
        if (move.seconds > 0.15f) {
            ++slow;
            EXPECT_EQ(move.dx, -40.0f);
        }
    }
    EXPECT_EQ(dx, 0.0f);
    EXPECT_NEAR(seconds, 1.8f, 1e-5);
    EXPECT_EQ(slow, 1);

    struct Cycle {
        int index, count, next;
    };
    for (const Cycle& c : {Cycle{1, 2, 2}, Cycle{2, 2, 1}, Cycle{1, 1, 1}, Cycle{2, 3, 3}, Cycle{3, 3, 1}}) {
        EXPECT_EQ(PlayRules::nextBackgroundIndex(c.index, c.count), c.next) << c.index << " of " << c.count;
    }
    EXPECT_EQ(PlayRules::backgroundPicture(3, 2), "rhymblast2/wf1_bg_3_2.jpg");

    // Test group 2: special gun songs need gun 16, other songs give it up
    // for 13; the other groups keep the gun.
    struct Gun {
        int group;
        bool special;
        int current, gun;
    };
    const Gun guns[] = {{2, true, 5, 16}, {2, true, 16, 16}, {2, false, 16, 13},
                        {2, false, 5, 5}, {1, true, 5, 5},   {1, false, 16, 16}};
    for (const Gun& c : guns) {
        EXPECT_EQ(PlayRules::gunForSong(c.group, c.special, c.current), c.gun)
            << "group " << c.group << " special " << c.special << " gun " << c.current;
    }
}

}  // namespace

// The game-over rules by tables of cases: gold for stars (with the fallback
// of a song not in the catalog), new stars, the chart share, the gun
// progress and its count-up, and the menu music's fade.
#include "Classes/results/ResultRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ResultRulesTest, GoldForTheStarsReached) {
    const ResultRules::StarRewards song{20, 40, 80};
    struct Case {
        const ResultRules::StarRewards* rewards;
        int stars, diamonds, gold;
    };
    const Case cases[] = {
        {&song, 0, 0, 0},
        {&song, 1, 0, 20},
        {&song, 2, 0, 40},
        {&song, 3, 0, 80},
        {&song, 3, 7, 87},
        {&song, 0, 7, 7},
        // A song not in the catalog pays 5, 10 and 15.
        {&ResultRules::kDefaultStarRewards, 1, 0, 5},
        {&ResultRules::kDefaultStarRewards, 2, 0, 10},
        {&ResultRules::kDefaultStarRewards, 3, 0, 15},
        {&ResultRules::kDefaultStarRewards, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResultRules::goldReward(*c.rewards, c.stars, c.diamonds), c.gold)
            << c.stars << " stars, " << c.diamonds << " diamonds, " << c.rewards->one << " for one";
    }
    // Stars out of range pay as their clamped value would.
    EXPECT_EQ(ResultRules::clampStars(5), 3);
    EXPECT_EQ(ResultRules::clampStars(-1), 0);
    EXPECT_EQ(ResultRules::clampStars(2), 2);
}

TEST(ResultRulesTest, NewStarsAndTheChartShare) {
    // Best 1, now 3: stars 1 and 2 are new.
    EXPECT_FALSE(ResultRules::isNewStar(0, 1));
    EXPECT_TRUE(ResultRules::isNewStar(1, 1));
    EXPECT_TRUE(ResultRules::isNewStar(2, 1));
    EXPECT_TRUE(ResultRules::isNewStar(0, 0));

    struct Case {
        int processed, notes, percent;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{5, 0, 0}, Case{0, 9, 0}, Case{1, 3, 33}, Case{2, 3, 66},
                          Case{9, 9, 100}, Case{81, 81, 100}, Case{199, 200, 99}}) {
        EXPECT_EQ(ResultRules::chartPercent(c.processed, c.notes), c.percent)
            << c.processed << "/" << c.notes;
    }
}

TEST(ResultRulesTest, ProgressTowardsTheNextGun) {
    struct Gun {
        int type, needStars;
        bool testGroup, eligible;
    };
    for (const Gun& g : {Gun{1, 0, false, true}, Gun{3, 0, false, true}, Gun{0, 0, false, false},
                         Gun{2, 0, false, false}, Gun{1, 5, false, false}, Gun{1, 0, true, false}}) {
        EXPECT_EQ(ResultRules::isProgressGun(g.type, g.needStars, g.testGroup), g.eligible)
            << "type " << g.type << " stars " << g.needStars << " test group " << g.testGroup;
    }

    struct Case {
        float reward;
        int stars, index;
        float gain;
    };
    const Case cases[] = {
        {30.0f, 3, 3, 30.0f},                                               // x stars / index
        {30.0f, 1, 3, 10.0f},   {30.0f, 0, 3, 0.0f},  {20.0f, 2, 0, 4.0f},  // index 0 divides by 10
        {33.0f, 0, 5, 33.0f},  // 33 and 100 count whole whatever the stars
        {100.0f, 1, 4, 100.0f}, {10.0f, 3, 1, 30.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ResultRules::progressGain(c.reward, c.stars, c.index), c.gain)
            << c.reward << " x " << c.stars << " / " << c.index;
    }

    struct Step {
        float progress, gain, after;
        bool won;
    };
    for (const Step& s : {Step{95.0f, 8.0f, 100.0f, true}, Step{90.0f, 10.0f, 100.0f, true},
                          Step{89.0f, 10.0f, 99.0f, false}, Step{0.0f, 0.0f, 0.0f, false}}) {
        const ResultRules::ProgressStep step = ResultRules::advanceProgress(s.progress, s.gain);
        EXPECT_EQ(step.progress, s.after) << s.progress << " + " << s.gain;
        EXPECT_EQ(step.gunWon, s.won) << s.progress << " + " << s.gain;
    }
    EXPECT_TRUE(ResultRules::isProgressComplete(100));
    EXPECT_FALSE(ResultRules::isProgressComplete(99));

    // The gift: not on the first game, and only while the reward type is 0.
    EXPECT_TRUE(ResultRules::isGiftDue(false, 0));
    EXPECT_FALSE(ResultRules::isGiftDue(true, 0));
    EXPECT_FALSE(ResultRules::isGiftDue(false, 1));
}

// The shown percentage counts up in five steps above a gain of 4, else in
// two, and always ends on the full gain.
TEST(ResultRulesTest, ThePercentageCountsUp) {
    struct Case {
        int old, gain;
        std::vector<int> shown;
    };
    const std::vector<Case> cases = {
        {95, 5, {96, 97, 98, 99, 100}},
        {10, 12, {12, 14, 16, 18, 22}},
        {0, 4, {2, 4}},
        {50, 3, {51, 53}},
        {7, 1, {7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.old << " + " << c.gain);
        const ResultRules::RatioCount count = ResultRules::ratioCount(c.gain);
        ASSERT_EQ(count.steps, static_cast<int>(c.shown.size()));
        for (int tick = 1; tick <= count.steps; ++tick) {
            EXPECT_EQ(ResultRules::ratioShown(c.old, c.gain, tick), c.shown[tick - 1]) << "tick " << tick;
        }
    }
}

// The menu music stays at 40 % for two seconds (20 steps), then follows the
// factor, which lands on exactly 1.0 at the 26th step.
TEST(ResultRulesTest, TheMenuMusicFadesBackIn) {
    struct Case {
        int steps;
        float factor;
        bool follows;
    };
    const Case cases[] = {
        {0, -1.6f, false}, {1, -1.5f, false}, {20, 0.4f, false}, {21, 0.5f, true},
        {25, 0.9f, true},  {26, 1.0f, true},  {30, 1.0f, true},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ResultRules::musicFadeFactor(c.steps), c.factor, 1e-5) << c.steps << " steps";
        EXPECT_EQ(ResultRules::musicFollowsFactor(c.steps), c.follows) << c.steps << " steps";
    }
    EXPECT_LT(ResultRules::musicFadeFactor(ResultRules::kMusicFadeSteps - 1), 1.0f);
    EXPECT_EQ(ResultRules::musicFadeFactor(ResultRules::kMusicFadeSteps), 1.0f);
}

}  // namespace

// Progress timers: the percentage and the part of the sprite it reveals.
#include "engine/scene/ProgressTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ViewsFixture.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

using ProgressTimerTest = ViewsTest;

// Drives one progress timer built on the 64 × 32 atlas sprite through tables of settings and
// compares what it reports. The first test covers the stored percentage, which must stay within 0
// to 100 and read the same through the getter and the inspection call. The second covers the
// rectangle left visible once midpoint, change rate, percentage and direction are combined. A
// timer carries its settings from one row to the next, so a row has to set everything its expected
// value depends on.
TEST_F(ProgressTimerTest, PercentageIsClampedAndShown) {
    ProgressTimer* timer = ProgressTimer::create(Sprite::create("engine/atlas.png"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getContentSize(), Size(64, 32));
    EXPECT_EQ(timer->inspectImage(), "engine/atlas.png");
    // NAN needs its own row because comparisons with it are false, so a clamp made of plain
    // less-than tests could let it through; it must read back as 0.
    const struct {
        float set, expected;
    } cases[] = {{42.5f, 42.5f}, {-5.0f, 0.0f}, {100.0f, 100.0f}, {250.0f, 100.0f}, {NAN, 0.0f}};
    for (const auto& c : cases) {
        timer->setPercentage(c.set);
        EXPECT_EQ(timer->getPercentage(), c.expected) << c.set;
        // Starts outside the valid range, so a call that returned true without writing a value
        // would fail the comparison.
        float shown = -1;
        ASSERT_TRUE(timer->inspectPercent(&shown));
        EXPECT_EQ(shown, c.expected) << c.set;
    }
    setLogEcho(false);
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
    setLogEcho(true);
}

TEST_F(ProgressTimerTest, VisibleRectFollowsMidpointAndChangeRate) {
    // The sprite is 64 × 32.
    const struct Case {
        const char* what;
        Vec2 midpoint, rate;
        float percent;
        bool reverse;
        // Along each axis the visible share is 1 − rate + rate × percent, and the midpoint splits
        // the hidden rest. From the right at 25%: width 64 × 0.25 = 16, x = 1 × (64 − 16) = 48.
        // With rate 0.5 at 0%, half the width still shows.
        Rect visible;
    } cases[] = {
        {"from the left", {0, 0}, {1, 0}, 50, false, Rect(0, 0, 32, 32)},
        {"from the left, any y midpoint", {0, 0.7f}, {1, 0}, 25, false, Rect(0, 0, 16, 32)},
        {"from the right", {1, 0}, {1, 0}, 25, false, Rect(48, 0, 16, 32)},
        {"from the centre outwards", {0.5f, 0.5f}, {1, 0}, 50, false, Rect(16, 0, 32, 32)},
        {"from the bottom", {0, 0}, {0, 1}, 75, false, Rect(0, 0, 64, 24)},
        {"both axes from the centre", {0.5f, 0.5f}, {1, 1}, 50, false, Rect(16, 8, 32, 16)},
        {"half a rate", {0, 0}, {0.5f, 0}, 0, false, Rect(0, 0, 32, 32)},
        {"empty", {0, 0}, {1, 0}, 0, false, Rect(0, 0, 0, 32)},
        {"full", {0, 0}, {1, 0}, 100, false, Rect(0, 0, 64, 32)},
        {"reversed: from the right", {0, 0}, {1, 0}, 25, true, Rect(48, 0, 16, 32)},
        {"out-of-range values are clamped", {-1, 2}, {3, -1}, 50, false, Rect(0, 0, 32, 32)},
    };
    ProgressTimer* timer = ProgressTimer::create(Sprite::create("engine/atlas.png"));
    ASSERT_NE(timer, nullptr);
    timer->setType(ProgressTimer::Type::BAR);
    for (const Case& c : cases) {
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percent);
        timer->setReverseDirection(c.reverse);
        const Rect r = timer->getVisibleRect();
        EXPECT_NEAR(r.origin.x, c.visible.origin.x, 1e-4) << c.what;
        EXPECT_NEAR(r.origin.y, c.visible.origin.y, 1e-4) << c.what;
        EXPECT_NEAR(r.size.width, c.visible.size.width, 1e-4) << c.what;
        EXPECT_NEAR(r.size.height, c.visible.size.height, 1e-4) << c.what;
    }
}

}  // namespace
}  // namespace engine

/*
 * Checks a progress bar built from two pictures: a background that is always shown whole and a
 * progress picture on top that is revealed from the left. The tests set a percentage, an anchor or
 * a new picture on the bar, then read the result from its two timers. The bar remembers percentage
 * and anchor itself, so they survive the removal of the progress picture and apply to the next
 * one.
 */
#include <gtest/gtest.h>

#include "Classes/gui/ozkUIProgressBar.h"
#include "GuiTestEnv.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

class ProgressBarTest : public guitest::GuiTest {};

TEST_F(ProgressBarTest, RevealsTheProgressPictureFromTheLeftOverAWholeBackground) {
    // The progress picture comes first and the background second, as the image checks below
    // confirm.
    ozkUIProgressBar* bar = ozkUIProgressBar::create("home/dljz_pic_4.png", "home/dljz_pic_4_2.png");
    ASSERT_NE(bar, nullptr);
    scene_->addChild(bar);
    engine::ProgressTimer* bg = bar->getProgressBgTimer();
    engine::ProgressTimer* fill = bar->getProgressTimer();
    ASSERT_TRUE(bg && fill);
    EXPECT_EQ(bg->getSprite()->inspectImage(), "home/dljz_pic_4_2.png");
    EXPECT_EQ(fill->getSprite()->inspectImage(), "home/dljz_pic_4.png");
    EXPECT_EQ(bg->getLocalZOrder(), 0);
    EXPECT_EQ(fill->getLocalZOrder(), 1);
    EXPECT_EQ(bar->getContentSize(), Size(560, 30));
    EXPECT_EQ(bar->getDirection(), ozkUIProgressBar::eProgressLeftToRight);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0.0f);
    EXPECT_EQ(fill->getVisibleRect().size.width, 0.0f);

    // The visible width is the clamped percentage of the 560-point picture: 25 gives 140 and 50
    // gives 280. Values outside 0 to 100 are clamped, so 150 shows 560 and -5 shows nothing.
    const struct {
        float set, shown, visibleWidth;
    } cases[] = {{50, 50, 280}, {25, 25, 140}, {100, 100, 560}, {150, 100, 560}, {-5, 0, 0}};
    for (const auto& c : cases) {
        bar->setPercentage(c.set);
        EXPECT_FLOAT_EQ(bar->getPercentage(), c.shown) << c.set;
        // Starts at a value no case expects, so a call that returns true without writing the
        // result fails, even where 0 is expected.
        float inspected = -1;
        EXPECT_TRUE(bar->inspectPercent(&inspected));
        EXPECT_FLOAT_EQ(inspected, c.shown);
        const Rect visible = fill->getVisibleRect();
        EXPECT_FLOAT_EQ(visible.origin.x, 0.0f) << c.set;
        EXPECT_FLOAT_EQ(visible.size.width, c.visibleWidth) << c.set;
        EXPECT_FLOAT_EQ(visible.size.height, 30.0f) << c.set;
        // The background always shows whole.
        EXPECT_EQ(bg->getVisibleRect(), Rect(0, 0, 560, 30)) << c.set;
    }
}

TEST_F(ProgressBarTest, AnchorPointPlacesBothPicturesAroundThePosition) {
    ozkUIProgressBar* bar = ozkUIProgressBar::create("game/wfcj1_sp_2.png", "game/wfcj1_sp_1.png");
    scene_->addChild(bar);
    bar->setPosition(360, 1220);
    const Vec2 nodeAnchor = bar->getAnchorPoint();
    // The bar passes the anchor on to its two pictures and leaves its own unchanged, so code that
    // reads the anchor back from the bar doesn't get the value it set.
    bar->setAnchorPoint(Vec2(0.5f, 0.5f));
    EXPECT_EQ(bar->getAnchorPoint(), nodeAnchor);  // the node's own anchor stays
    for (engine::ProgressTimer* t : {bar->getProgressBgTimer(), bar->getProgressTimer()}) {
        EXPECT_EQ(t->getAnchorPoint(), Vec2(0.5f, 0.5f));
        // The pictures measure 300 x 22, so centring them on (360, 1220) puts the lower-left
        // corner 150 to the left and 11 below, at (210, 1209).
        const Vec2 lowerLeft = t->convertToWorldSpace(Vec2::ZERO);
        EXPECT_FLOAT_EQ(lowerLeft.x, 360.0f - 150.0f);
        EXPECT_FLOAT_EQ(lowerLeft.y, 1220.0f - 11.0f);
    }
}

TEST_F(ProgressBarTest, ReplacingOrRemovingAPicture) {
    ozkUIProgressBar* bar = ozkUIProgressBar::create("home/dljz_pic_4.png", "home/dljz_pic_4_2.png");
    scene_->addChild(bar);
    bar->setAnchorPoint(Vec2(0.5f, 0.5f));
    bar->setPercentage(40);

    // Null removes the progress picture and leaves the background as the only child. The
    // percentage then reads 0, though the 40 set above is kept for the next picture.
    bar->setProgress(nullptr);
    EXPECT_EQ(bar->getProgressTimer(), nullptr);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0.0f);
    EXPECT_FALSE(bar->inspectPercent(nullptr));
    EXPECT_EQ(bar->getChildrenCount(), 1u);

    // A new progress picture keeps the percentage and the anchor.
    bar->setProgress("game/wfcj1_sp_2.png");
    ASSERT_NE(bar->getProgressTimer(), nullptr);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 40.0f);
    EXPECT_EQ(bar->getProgressTimer()->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(bar->getProgressTimer()->getLocalZOrder(), 1);

    // The background decides the bar's content size, which changes here from 560 x 30 to 300 x 22.
    // The new background must also start at 100 percent, or it would not show.
    bar->setProgressBg("game/wfcj1_sp_1.png");
    EXPECT_EQ(bar->getContentSize(), Size(300, 22));
    EXPECT_FLOAT_EQ(bar->getProgressBgTimer()->getPercentage(), 100.0f);
    // Still two children: the old background was replaced, not left beneath the new one.
    EXPECT_EQ(bar->getChildrenCount(), 2u);
}

}  // namespace

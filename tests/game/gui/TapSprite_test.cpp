/*
 * Checks when a touch on a tappable control counts as a tap, and whether it goes on to what lies
 * beneath. CountingTap overrides the control's three hooks: one counts taps, one refuses them
 * while closed, and one sets how far a finger may move. The tests send touches to a control placed
 * at a known spot, then compare its tap count with floorTouches_, the touches that got past it. A
 * refused touch passes through even a control that swallows.
 */
#include "Classes/gui/TapSprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "GuiTestEnv.h"
#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ScrollView.h"

namespace {

using engine::TouchKind;
using engine::Vec2;

// A 100 x 50 control that counts its taps; it refuses new taps while
// `closed`, and a vertical move of more than 5 points is not a tap.
template <bool Swallow>
class CountingTap : public TapSprite {
public:
    static CountingTap* create() {
        // The factory builds the object through the protected constructor, hence the friend
        // declaration below, and the function given to it reports failure by returning false.
        return engine::Factory::create<CountingTap>([](CountingTap& tap) {
            if (!tap.init()) return false;
            tap.setContentSize(engine::Size(100, 50));
            return true;
        });
    }

    int taps = 0;
    bool closed = false;

protected:
    friend class engine::Factory;
    CountingTap() : TapSprite(Swallow) {}

    void onTap() override { ++taps; }
    bool canTakeTap() const override { return !closed; }
    // Only vertical distance counts, and exactly 5 points is still a tap. From y 210, a move to
    // 212 is fine and one to 216 is too far, while any sideways move passes this check.
    bool tapMovedTooFar(const Vec2& start, const Vec2& at) const override {
        return std::abs(at.y - start.y) > 5;
    }
};

using Swallowing = CountingTap<true>;
using Passing = CountingTap<false>;

class TapSpriteTest : public guitest::GuiTest {
protected:
    // Lower-left corner at (100, 200): the control covers x 100..200, y 200..250.
    template <class T>
    T* add(engine::Node* parent = nullptr) {
        T* control = T::create();
        // Makes the position the control's lower-left corner, so the covered area follows directly
        // from the numbers below.
        control->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
        control->setPosition(100.0f, 200.0f);
        (parent != nullptr ? parent : scene_)->addChild(control);
        return control;
    }
};

TEST_F(TapSpriteTest, ATouchLiftedOnTheControlTapsIt) {
    Swallowing* control = add<Swallowing>();
    tap(150, 225);
    EXPECT_EQ(control->taps, 1);
    EXPECT_EQ(floorTouches_, 0);  // swallowed

    // A finger that wanders inside and comes up inside still taps.
    touch(TouchKind::BEGAN, 110, 210);
    // 80 points sideways but only 2 upwards, so the move limit isn't reached.
    touch(TouchKind::MOVED, 190, 212);
    touch(TouchKind::ENDED, 190, 212);
    EXPECT_EQ(control->taps, 2);
}

TEST_F(TapSpriteTest, TouchesThatAreNotTapsTapNothing) {
    Swallowing* control = add<Swallowing>();
    // Each case breaks one rule. Sliding to x 250 leaves the control, and coming back doesn't
    // restore the tap. Lifting at y 260 is above its top edge at 250. Moving from 210 to 216 stays
    // inside but exceeds the 5-point limit, and returning to 210 doesn't undo that.
    const struct {
        const char* what;
        std::vector<std::pair<TouchKind, Vec2>> touches;
    } cases[] = {
        {"slid off and back",
         {{TouchKind::BEGAN, {150, 225}},
          {TouchKind::MOVED, {250, 225}},
          {TouchKind::MOVED, {150, 225}},
          {TouchKind::ENDED, {150, 225}}}},
        {"lifted outside", {{TouchKind::BEGAN, {150, 225}}, {TouchKind::ENDED, {150, 260}}}},
        {"cancelled", {{TouchKind::BEGAN, {150, 225}}, {TouchKind::CANCELLED, {150, 225}}}},
        {"moved too far",
         {{TouchKind::BEGAN, {150, 210}},
          {TouchKind::MOVED, {150, 216}},
          {TouchKind::MOVED, {150, 210}},
          {TouchKind::ENDED, {150, 210}}}},
    };
    // The cases share one control, so state left behind by one touch sequence would also show up
    // in the next case or in the final tap.
    for (const auto& c : cases) {
        for (const auto& [kind, at] : c.touches) touch(kind, at.x, at.y);
        EXPECT_EQ(control->taps, 0) << c.what;
    }
    // A fresh touch after all of them taps again.
    tap(150, 225);
    EXPECT_EQ(control->taps, 1);
}

TEST_F(TapSpriteTest, ATouchIsClaimedOnlyOnAShownAndWillingControl) {
    engine::Node* holder = engine::Node::create();
    scene_->addChild(holder);
    Swallowing* control = add<Swallowing>(holder);

    tap(90, 225);  // beside it
    EXPECT_EQ(floorTouches_, 1);
    // Hides the parent only: the control's own flag is unchanged, so it has to take its ancestors
    // into account.
    holder->setVisible(false);
    tap(150, 225);
    EXPECT_EQ(floorTouches_, 2);
    holder->setVisible(true);
    // The refusal comes when the touch begins, so the touch isn't claimed and reaches the floor.
    control->closed = true;
    tap(150, 225);
    EXPECT_EQ(floorTouches_, 3);
    EXPECT_EQ(control->taps, 0);

    control->closed = false;
    control->removeFromParent();  // off the stage: its listener goes
    tap(150, 225);
    EXPECT_EQ(floorTouches_, 4);
    EXPECT_EQ(control->taps, 0);
}

TEST_F(TapSpriteTest, AControlThatLetsTouchesThroughStillTaps) {
    Passing* control = add<Passing>();
    tap(150, 225);
    EXPECT_EQ(control->taps, 1);
    EXPECT_EQ(floorTouches_, 1);
}

TEST_F(TapSpriteTest, InAListOnlyTheShownPartTakesTaps) {
    // The list shows y 225..425 of the window; the control straddles its
    // bottom edge.
    engine::ScrollView* list = engine::ScrollView::create(engine::Size(720, 200));
    ASSERT_NE(list, nullptr);
    list->setPosition(0.0f, 225.0f);
    scene_->addChild(list);
    engine::Node* content = engine::Node::create();
    // Cancels the list's own offset of 225, so the control keeps its window position of y 200 to
    // 250, with only 225 to 250 in view.
    content->setPosition(0.0f, -225.0f);
    list->getContainer()->addChild(content);
    Passing* control = add<Passing>(content);

    // y 210 is inside the control but below the list's lower edge, whereas 240 is inside both.
    tap(150, 210);  // scrolled out of sight
    EXPECT_EQ(control->taps, 0);
    tap(150, 240);
    EXPECT_EQ(control->taps, 1);
}

}  // namespace

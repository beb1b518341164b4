/*
 * Drives button sprites with simulated touches on a running scene and checks which touches they
 * claim, when the click callback runs and what look they are left with. A touch the button refuses
 * falls through to the floor layer of the base fixture, so most tests read the click count and the
 * floor count together. Except with the gray effect, a click arrives on a frame after the release,
 * so frames have to be stepped before the counts are read. Both counts run on through a test,
 * which is why the table-driven loops reset one, take the difference of the other and remove their
 * button after each case.
 */
#include "Classes/gui/MySprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestEnv.h"
#include "engine/base/RefPtr.h"

namespace {

using engine::RefPtr;
using engine::Size;
using engine::TouchKind;
using engine::Vec2;

// The tint expected while a gray-effect button is held; at rest, and under the other effects, the
// colour stays white.
const engine::Color3B kGray(166, 166, 166);

// Adds a button factory and one click record to the scene fixture. The test framework builds a new
// fixture for each test, so the record starts empty.
class MySpriteTest : public guitest::GuiTest {
protected:
    // A picture-less button of `size` centred at `at` in `parent` (the scene
    // when null) that counts its clicks.
    MySprite* button(const Size& size, EClickEffect effect, const Vec2& at = Vec2(360, 640),
                     engine::Node* parent = nullptr) {
        // The callback captures the fixture, so it may run only while the fixture lives.
        MySprite* b = MySprite::createEmpty(
            size,
            [this](MySprite* sender) {
                ++clicks_;
                senders_.push_back(sender);
            },
            effect);
        // The position is in the parent's coordinates, which match the screen only when the parent
        // is the scene or an unmoved, unscaled node.
        b->setPosition(at);
        (parent ? parent : scene_)->addChild(b);
        return b;
    }

    // Shared by all buttons of a test: with two buttons on stage it holds the sum of their clicks.
    int clicks_ = 0;
    // Borrowed pointers, kept only to compare which button reported the click; they are not to be
    // followed once a button is gone.
    std::vector<MySprite*> senders_;
};

TEST_F(MySpriteTest, HitRectangleIsCentredAndMayReachBeyondThePicture) {
    // A 100 × 60 button centred at (360, 640): its picture spans x 310..410,
    // y 610..670.
    const struct {
        const char* what;
        float areaScaleX, areaScaleY;  // 0: the default area
        Vec2 point;
        bool claimed;
    } cases[] = {
        {"centre", 0, 0, {360, 640}, true},
        {"inside the lower-left corner", 0, 0, {311, 611}, true},
        {"left of the picture", 0, 0, {309, 640}, false},
        {"above the picture", 0, 0, {360, 671}, false},
        {"doubled area beyond the picture", 2, 2, {265, 640}, true},
        {"beyond the doubled area", 2, 2, {255, 640}, false},
        {"taller area only", 1, 3, {360, 725}, true},
        {"taller area, too far right", 1, 3, {415, 640}, false},
        {"smaller area, inside it", 0.4f, 0.4f, {345, 650}, true},
        {"smaller area, on the picture outside it", 0.4f, 0.4f, {335, 640}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MySprite* b = button(Size(100, 60), ClickEffectNone);
        // The scales apply to the 100 × 60 size about its centre. Doubled, the area spans x
        // 260..460, so 265 hits and 255 misses; three times the height gives y 550..730, so 725
        // hits; at 0.4 it is x 340..380, so 335 misses although the picture is there.
        if (c.areaScaleX > 0) b->setTouchAreaSizeScale(c.areaScaleX, c.areaScaleY);
        // The floor count is never reset, so each case compares against its value from before the
        // tap.
        const int floorBefore = floorTouches_;
        clicks_ = 0;
        tap(c.point.x, c.point.y);
        // With no effect the click is delivered on the next frame; without this step every claimed
        // case would still read 0.
        step();
        EXPECT_EQ(clicks_, c.claimed ? 1 : 0);
        // An unclaimed tap reaches the nodes below.
        EXPECT_EQ(floorTouches_ - floorBefore, c.claimed ? 0 : 1);
        // A button left behind would lie under the next case's one and could claim the tap that is
        // meant to reach the floor.
        b->removeFromParent();
    }
}

TEST_F(MySpriteTest, TouchesAreTestedInTheSpritesOwnCoordinates) {
    // Inside a parent moved and doubled in size, the 100 × 60 button covers
    // 200 × 120 on screen around (200, 200).
    engine::Node* parent = engine::Node::create();
    // The button's centre lands at 100 + 2 × 50 = 200 on both axes, so it covers x 100..300 and y
    // 140..260 on screen.
    parent->setPosition(100, 100);
    parent->setScale(2.0f);
    scene_->addChild(parent);
    button(Size(100, 60), ClickEffectNone, Vec2(50, 50), parent);

    // In the parent's coordinates this is (97.5, 77.5), inside the button's 0..100 by 20..80. An
    // area left unscaled around (200, 200) would miss it.
    tap(295, 255);
    step();
    EXPECT_EQ(clicks_, 1);
    // Maps to x 102.5, just past the button's right edge at 100, so the floor gets this tap.
    tap(305, 200);
    step();
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(floorTouches_, 1);
}

TEST_F(MySpriteTest, ClaimsNothingWhileHiddenDisabledOrWithoutACallback) {
    const struct {
        const char* what;
        // A plain function pointer, so the cases cannot capture anything; whatever they change has
        // to come in as a parameter.
        void (*prepare)(engine::Node* grandparent, engine::Node* parent, MySprite* b);
        bool claimed;
    } cases[] = {
        {"plain", [](engine::Node*, engine::Node*, MySprite*) {}, true},
        {"hidden parent", [](engine::Node*, engine::Node* p, MySprite*) { p->setVisible(false); }, false},
        {"hidden grandparent", [](engine::Node* g, engine::Node*, MySprite*) { g->setVisible(false); },
         false},
        {"disabled", [](engine::Node*, engine::Node*, MySprite* b) { b->setEnabled(false); }, false},
        {"no callback", [](engine::Node*, engine::Node*, MySprite* b) { b->setCallback(nullptr); }, false},
        {"hidden, then shown again",
         [](engine::Node*, engine::Node*, MySprite* b) {
             b->setVisible(false);
             b->setVisible(true);
         },
         true},
        {"hidden, then enabled by hand",
         [](engine::Node*, engine::Node*, MySprite* b) {
             b->setVisible(false);
             // Sets the enabled flag while the sprite is still hidden. The tap must be refused all
             // the same, so visibility counts on its own and not only through the flag.
             b->setEnabled(true);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Node* grandparent = engine::Node::create();
        engine::Node* parent = engine::Node::create();
        grandparent->addChild(parent);
        scene_->addChild(grandparent);
        MySprite* b = button(Size(80, 80), ClickEffectGray, Vec2(360, 640), parent);
        // Runs after the button is in the tree, so the changes act on a button already on stage.
        c.prepare(grandparent, parent, b);
        const int floorBefore = floorTouches_;
        clicks_ = 0;
        tap(360, 640);
        step();
        EXPECT_EQ(clicks_, c.claimed ? 1 : 0);
        EXPECT_EQ(floorTouches_ - floorBefore, c.claimed ? 0 : 1);
        grandparent->removeFromParent();
    }
    // Hiding disables; showing enables again.
    MySprite* b = button(Size(10, 10), ClickEffectNone);
    b->setVisible(false);
    EXPECT_FALSE(b->isEnabled());
    b->setVisible(true);
    EXPECT_TRUE(b->isEnabled());
}

TEST_F(MySpriteTest, ATouchThatLeftTheAreaOrWasCancelledNeverClicks) {
    for (EClickEffect effect : {ClickEffectNone, ClickEffectGray, ClickEffectScale}) {
        SCOPED_TRACE(effect);
        MySprite* b = button(Size(100, 100), effect);
        // A resting scale other than 1 shows whether the look really returns: the scale effect
        // sets 1 at the press, so a reset to 1 would be caught. On screen the button now covers y
        // 600..680.
        b->setScale(0.8f);
        int ends = 0;
        b->setEndCallback([&ends](MySprite*) { ++ends; });
        clicks_ = 0;

        // Out and back in: moved-out stays set for the rest of the touch.
        touch(TouchKind::BEGAN, 360, 640);
        // 760 is well outside the area, whether the button is at its resting scale or enlarged by
        // the press.
        touch(TouchKind::MOVED, 360, 760);
        step();
        touch(TouchKind::MOVED, 360, 640);
        touch(TouchKind::ENDED, 360, 640);
        // Enough frames for the scale-back to finish and for a wrongly queued click to show
        // itself.
        frames(5);
        EXPECT_EQ(clicks_, 0);
        EXPECT_EQ(ends, 1);  // the release handler still runs
        EXPECT_EQ(b->getCallbackActiveTimes(), 0);
        EXPECT_EQ(b->getColor(), engine::Color3B::WHITE);
        EXPECT_FLOAT_EQ(b->getScaleX(), 0.8f);
        EXPECT_FALSE(b->isPressed());

        // Cancelled (the app went to the background): the look comes back at once.
        touch(TouchKind::BEGAN, 360, 640);
        step();
        // No frame is stepped between this and the checks below, so the cancel itself has to
        // restore the look, not an action that runs later.
        dispatcher()->cancelAllTouches();
        EXPECT_EQ(b->getColor(), engine::Color3B::WHITE);
        EXPECT_FLOAT_EQ(b->getScaleX(), 0.8f);
        EXPECT_FALSE(b->isPressed());
        frames(5);
        EXPECT_EQ(clicks_, 0);

        // The next tap clicks.
        tap(360, 640);
        frames(2);
        EXPECT_EQ(clicks_, 1);
        b->removeFromParent();
    }
}

TEST_F(MySpriteTest, ANonSwallowingSpriteGivesUpAfterTenPointsAlongItsAxis) {
    const struct {
        bool swallow;
        // Chooses the axis that is measured: true looks at dy only, false at dx only. That is why
        // 40 points across the axis still click.
        bool vertical;  // the swallow-vertical flag
        // Offset of the release from the press. The limit is exclusive: 10 points still click,
        // 10.5 do not.
        float dx, dy;
        bool clicks;
    } cases[] = {
        {false, true, 0, 10.5f, false},   {false, true, 0, -10.5f, false}, {false, true, 0, 10, true},
        {false, true, 0, -10, true},      {false, true, 40, 0, true},      {false, false, 10.5f, 0, false},
        {false, false, -10.5f, 0, false}, {false, false, 10, 0, true},     {false, false, 0, 40, true},
        {true, true, 0, 40, true},        {true, false, 40, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "swallow " << c.swallow << " vertical " << c.vertical << " d ("
                                        << c.dx << ", " << c.dy << ")");
        // Large enough that a 40-point move stays inside, so only the distance rule can hold back
        // the click.
        MySprite* b = button(Size(300, 300), ClickEffectNone);
        b->setIsSwallowTouch(c.swallow);
        b->setIsSwallowVertical(c.vertical);
        clicks_ = 0;
        // Two moves: the distance counts from the press point, not per move.
        touch(TouchKind::BEGAN, 360, 640);
        // Half the way: for 10.5 this is 5.25 per move, so measuring each move by itself would
        // never reach the limit.
        touch(TouchKind::MOVED, 360 + c.dx / 2, 640 + c.dy / 2);
        step();
        touch(TouchKind::MOVED, 360 + c.dx, 640 + c.dy);
        touch(TouchKind::ENDED, 360 + c.dx, 640 + c.dy);
        frames(2);
        EXPECT_EQ(clicks_, c.clicks ? 1 : 0);
        b->removeFromParent();
    }
}

TEST_F(MySpriteTest, ANonSwallowingSpriteSharesItsTouchWithTheNodesBelow) {
    MySprite* b = button(Size(100, 100), ClickEffectNone);
    // Gets the button on stage first, so that the flag is changed on a sprite already taking
    // touches.
    step();
    b->setIsSwallowTouch(false);  // on stage: applies at once
    tap(360, 640);
    step();
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(floorTouches_, 1);
    b->setIsSwallowTouch(true);
    tap(360, 640);
    step();
    EXPECT_EQ(clicks_, 2);
    EXPECT_EQ(floorTouches_, 1);
}

TEST_F(MySpriteTest, GrayClicksInsideTheReleaseOthersOnTheNextFrame) {
    const struct {
        EClickEffect effect;
        // Whether the callback has already run when the release event returns, before any further
        // frame.
        bool inRelease;
    } cases[] = {
        {ClickEffectGray, true},
        {ClickEffectNone, false},
        {ClickEffectScale, false},
        {ClickEffectScaleAlt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        MySprite* b = button(Size(100, 100), c.effect);
        clicks_ = 0;
        senders_.clear();
        touch(TouchKind::BEGAN, 360, 640);
        EXPECT_EQ(b->getColor(), c.effect == ClickEffectGray ? kGray : engine::Color3B::WHITE);
        step();
        touch(TouchKind::ENDED, 360, 640);
        EXPECT_EQ(b->getCallbackActiveTimes(), 1);  // counted at the release either way
        EXPECT_EQ(clicks_, c.inRelease ? 1 : 0);
        EXPECT_EQ(b->getColor(), engine::Color3B::WHITE);
        // Delivers the delayed click of the other effects; for gray it must not add a second one.
        step();
        EXPECT_EQ(clicks_, 1);
        ASSERT_EQ(senders_.size(), 1u);
        EXPECT_EQ(senders_[0], b);
        frames(3);
        EXPECT_EQ(clicks_, 1);
        b->removeFromParent();
    }
}

TEST_F(MySpriteTest, ScaleEffectJumpsToOneShrinksAndReturns) {
    MySprite* b = button(Size(100, 100), ClickEffectScale);
    // Unequal scales show that each axis keeps its own value through the press and the return.
    b->setScale(0.8f, 0.5f);
    touch(TouchKind::BEGAN, 360, 640);
    EXPECT_FLOAT_EQ(b->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(b->getScaleY(), 1.0f);
    // Three frames of 1/60 s make up the 0.05 s. The shrink ends at 0.95 of the resting scale, not
    // of 1: 0.8 × 0.95 = 0.76 and 0.5 × 0.95 = 0.475.
    frames(3);  // the 0.05 s shrink
    EXPECT_NEAR(b->getScaleX(), 0.76f, 1e-5f);
    EXPECT_NEAR(b->getScaleY(), 0.475f, 1e-5f);
    touch(TouchKind::ENDED, 360, 640);
    // One frame of about 0.017 s outlasts the scale-back and also brings the delayed click.
    step();  // the 0.01 s scale-back
    EXPECT_FLOAT_EQ(b->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(b->getScaleY(), 0.5f);
    EXPECT_EQ(clicks_, 1);
}

TEST_F(MySpriteTest, ASecondPressDuringTheScaleBackIsRefused) {
    button(Size(100, 100), ClickEffectScale);
    // No frame is stepped after this tap, so the button is still in its release phase when the
    // next press comes.
    tap(360, 640);
    // Still scaling back: this press goes to the nodes below.
    tap(360, 640);
    EXPECT_EQ(floorTouches_, 1);
    // Ends the scale-back and delivers the first tap's click; from here on the button accepts
    // presses again.
    step();
    EXPECT_EQ(clicks_, 1);
    tap(360, 640);
    EXPECT_EQ(floorTouches_, 1);
    step();
    EXPECT_EQ(clicks_, 2);
}

TEST_F(MySpriteTest, OnlyOnceRefusesEveryTapAfterTheFirstClick) {
    MySprite* once = button(Size(100, 100), ClickEffectNone, Vec2(200, 640));
    once->setIsOnlyOnceClick(true);
    MySprite* often = button(Size(100, 100), ClickEffectNone, Vec2(500, 640));
    for (int i = 0; i < 3; ++i) {
        tap(200, 640);
        tap(500, 640);
        // Lets the delayed clicks arrive before the next round of taps.
        frames(2);
    }
    EXPECT_EQ(once->getCallbackActiveTimes(), 1);
    EXPECT_EQ(often->getCallbackActiveTimes(), 3);
    // One from the single-use button and three from the other.
    EXPECT_EQ(clicks_, 4);
    EXPECT_EQ(floorTouches_, 2);  // the refused taps reached the floor

    // Resetting the count lets it click once more.
    once->setCallbackActiveTimes(0);
    tap(200, 640);
    frames(2);
    EXPECT_EQ(once->getCallbackActiveTimes(), 1);
    EXPECT_EQ(clicks_, 5);
}

TEST_F(MySpriteTest, LeavingTheStageDropsTheDelayedClickAndTheUnfinishedLook) {
    for (EClickEffect effect : {ClickEffectNone, ClickEffectScale, ClickEffectGray}) {
        SCOPED_TRACE(effect);
        // The references held here keep the panel and the button alive while they are off the
        // stage; the tree alone would not.
        RefPtr<engine::Node> panel(engine::Node::create());
        scene_->addChild(panel.get());
        RefPtr<MySprite> b(button(Size(100, 100), effect, Vec2(360, 640), panel.get()));
        b->setScale(0.8f);
        clicks_ = 0;

        // Released, then the panel is closed before the delayed click.
        tap(360, 640);
        // Gray has already clicked inside the release, so this is 1 for gray and 0 for the others,
        // whose click is still pending.
        const int clicksAtRelease = clicks_;
        panel->removeChild(b.get(), false);  // off the stage, not cleaned up
        frames(5);
        EXPECT_EQ(clicks_, clicksAtRelease);
        EXPECT_EQ(clicks_, effect == ClickEffectGray ? 1 : 0);
        panel->addChild(b.get());
        frames(3);  // the dropped click does not come back with it
        EXPECT_EQ(clicks_, clicksAtRelease);

        // Pressed, then taken off the stage mid-press: back on the stage it
        // looks and works as before.
        touch(TouchKind::BEGAN, 360, 640);
        panel->removeFromParent(false);
        // The release comes while the button is off the stage, so it must already have dropped the
        // press by itself.
        touch(TouchKind::ENDED, 360, 640);
        frames(3);
        scene_->addChild(panel.get());
        EXPECT_FLOAT_EQ(b->getScaleX(), 0.8f);
        EXPECT_EQ(b->getColor(), engine::Color3B::WHITE);
        EXPECT_FALSE(b->isPressed());
        tap(360, 640);
        frames(2);
        // Exactly one more than after the first release: neither the dropped click nor the
        // interrupted press has added to it.
        EXPECT_EQ(clicks_, clicksAtRelease + 1);
        panel->removeFromParent();
    }
}

TEST_F(MySpriteTest, PressCallbacksAndFiringOnThePress) {
    MySprite* b = button(Size(100, 100), ClickEffectNone);
    std::vector<std::string> events;
    Vec2 where;
    b->setBeganCallback([&events](MySprite*) { events.push_back("began"); });
    b->setEndCallback([&events](MySprite*) { events.push_back("end"); });
    b->setTouchOnCallback([&](const Vec2& p) {
        where = p;
        events.push_back("point");
    });
    tap(370, 650);
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"point", "began", "end"}));
    // The point is passed on in screen coordinates; in the button's own it would be (60, 60).
    EXPECT_EQ(where, Vec2(370, 650));
    EXPECT_EQ(clicks_, 1);

    // Fire on press: 0.05 s after the press, and the release adds nothing.
    b->setCalledBegin();
    touch(TouchKind::BEGAN, 360, 640);
    // Two frames are about 0.033 s, short of the 0.05 s delay; the third one reaches it.
    frames(2);
    EXPECT_EQ(clicks_, 1);
    step();
    EXPECT_EQ(clicks_, 2);
    touch(TouchKind::ENDED, 360, 640);
    frames(3);
    EXPECT_EQ(clicks_, 2);
    // The one counted click is the ordinary tap from before. A click fired on the press runs the
    // callback but does not raise this count, so code reading it must not take it for the number
    // of callbacks.
    EXPECT_EQ(b->getCallbackActiveTimes(), 1);
}

TEST_F(MySpriteTest, ActivateRunsTheCallbackOnlyWhileEnabled) {
    MySprite* b = button(Size(10, 10), ClickEffectScale);
    int pad = 0;
    b->setPadGameCallback([&pad](MySprite*) { ++pad; });
    // The callback runs within the call, without waiting for a frame even though this button has
    // the scale effect.
    b->activate(0);
    // Runs the separate pad callback only; the click count stays at 1.
    b->activateForPadGame(0);
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(pad, 1);
    b->setEnabled(false);
    b->activate(0);
    b->activateForPadGame(0);
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(pad, 1);
}

TEST_F(MySpriteTest, FactoriesPreferTheFrameAndReturnNullForNoPicture) {
    engine::FileUtils::getInstance()->setSearchPaths(
        {RB_SOURCE_DIR "/tests/fixtures/data/pictures", RB_SOURCE_DIR "/Resources"});
    // The frame lookups below depend on this sheet, so the test stops here if it does not load.
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    const auto noop = [](MySprite*) {};

    // "plain.png" is both a frame (2 × 3) and a file (8 × 6): the frame wins.
    MySprite* framed = ozk_CreateMySprite("plain.png", noop, ClickEffectScale);
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getContentSize(), Size(2, 3));
    EXPECT_EQ(framed->getName(), "plain.png");
    EXPECT_EQ(framed->getTouchAreaSize(), Size(2, 3));
    EXPECT_EQ(framed->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(framed->getClickEffect(), ClickEffectScale);
    EXPECT_TRUE(framed->isEnabled());

    MySprite* file = ozk_CreateMySprite("mask9.png", noop, ClickEffectGray);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getContentSize(), Size(4, 4));
    EXPECT_EQ(file->getTouchAreaSize(), Size(4, 4));
    EXPECT_EQ(file->getName(), "mask9.png");

    MySprite* direct = MySprite::create("home/dljz_pic_4.png", noop, MySprite::ClickEffectNone);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->getTouchAreaSize(), direct->getContentSize());
    // The check above compares two sizes of the same sprite and would also pass if both were zero;
    // this one rules that out.
    EXPECT_GT(direct->getContentSize().width, 0);

    EXPECT_EQ(ozk_CreateMySprite("", noop, ClickEffectNone), nullptr);
    // A missing picture gives null, not an empty button, so a caller has to check the result
    // before adding it to a node.
    EXPECT_EQ(ozk_CreateMySprite("no_such_button.png", noop, ClickEffectNone), nullptr);
    EXPECT_EQ(MySprite::create("no_such_button.png", noop, ClickEffectNone), nullptr);
    EXPECT_EQ(MySprite::createWithSpriteFrameName("no_such_frame.png", noop, ClickEffectNone), nullptr);

    MySprite* empty = MySprite::createEmpty(Size(686, 154), noop, ClickEffectNone);
    EXPECT_EQ(empty->getContentSize(), Size(686, 154));
    EXPECT_EQ(empty->getTouchAreaSize(), Size(686, 154));
    EXPECT_EQ(empty->getTexture(), nullptr);
    // A new button swallows its touches and has the vertical flag set; sharing touches with the
    // nodes below has to be switched on by the caller.
    EXPECT_TRUE(empty->getIsSwallowTouch());
    EXPECT_TRUE(empty->getIsSwallowVertical());
    EXPECT_FALSE(empty->getIsOnlyOnceClick());
    EXPECT_EQ(empty->getState(), "");
}

}  // namespace

/*
 * Checks the two touch-blocking overlays: that they keep touches from what lies beneath, run their
 * time-out callback once, and cover the window with a mask. Tests get an overlay from add(), point
 * current_ at the returned record, then advance time with frames(), step() or direct main-loop
 * calls and read the record. Time is reckoned in 0.1 s ticks of six frames, so a 5 s time-out
 * fires on frame 306, the tick after the time is used up. The progress overlay leaves the scene by
 * itself, while the full one stays if it has a callback.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Classes/gui/FullTouchDialog.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ProgressTouchDialog.h"
#include "GuiTestEnv.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

namespace {

using engine::RefPtr;
using engine::Size;
using engine::Vec2;

// The two overlays as their owners add them, with a counted time-out.
struct Overlay {
    engine::Layer* layer = nullptr;
    int timeouts = 0;
    // Held as a plain Node because the two dialogs pass different types to their callbacks.
    engine::Node* sender = nullptr;
};

enum class Kind { kProgress, kFull };

class OverlaysTest : public guitest::GuiTest {
protected:
    // Adds an overlay of the given kind to the scene and returns its record by value. The
    // callbacks therefore can't capture the local record and write through current_ instead. A
    // test that lets an overlay with a callback time out must set current_ first, or the callback
    // dereferences null.
    Overlay add(Kind kind, bool withCallback = true) {
        Overlay o;
        if (kind == Kind::kProgress) {
            ProgressTouchDialog* d = ProgressTouchDialog::create();
            // Replaces the default of 10 s, so both kinds time out after 5 s and the tests can
            // share frame counts.
            d->setTimeoutSeconds(5);
            if (withCallback) {
                d->setTimeoutCallback([this](ProgressTouchDialog* sender) {
                    ++current_->timeouts;
                    current_->sender = sender;
                });
            }
            scene_->addChild(d, 99999, "mProgressTouchDialog");
            o.layer = d;
        } else {
            FullTouchDialog* d = FullTouchDialog::create();
            if (withCallback) {
                d->setTimeoutCallback([this](FullTouchDialog* sender) {
                    ++current_->timeouts;
                    current_->sender = sender;
                });
            }
            scene_->addChild(d, 10000, "dialog_banLayer");
            o.layer = d;
        }
        return o;
    }

    // Record the time-out callbacks write to. It points at a local of the running test, so an
    // overlay that could still fire must be off the scene before that local goes out of scope.
    Overlay* current_ = nullptr;
};

TEST_F(OverlaysTest, NothingBelowAnOverlayCanBeTouched) {
    for (Kind kind : {Kind::kProgress, Kind::kFull}) {
        SCOPED_TRACE(static_cast<int>(kind));
        int clicks = 0;
        MySprite* button = MySprite::createEmpty(
            Size(720, 1280), [&clicks](MySprite*) { ++clicks; }, ClickEffectGray);
        button->setPosition(360, 640);
        // Without swallowing, a tap on the button also reaches the floor, so the two counters
        // together show whether the overlay alone stopped it.
        button->setIsSwallowTouch(false);
        // Order 500 puts the button beneath both overlays, which are added at 10000 and 99999.
        scene_->addChild(button, 500);
        Overlay o = add(kind);
        current_ = &o;
        // The pass for the previous kind ends with one floor touch, so the count has to start
        // afresh.
        floorTouches_ = 0;
        // The centre lies on the button; the other points are at or next to corners of the 720 x
        // 1280 window, where a mask that is slightly too small would let a touch through.
        for (const Vec2& p : {Vec2(360, 640), Vec2(1, 1), Vec2(719, 1279), Vec2(0, 1280)}) {
            tap(p.x, p.y);
            step();
        }
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(floorTouches_, 0);

        o.layer->removeFromParent();
        tap(360, 640);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(floorTouches_, 1);  // the button does not swallow
        button->removeFromParent();
    }
}

TEST_F(OverlaysTest, ProgressOverlayTimesOutOnceOnTheFirstTickAfterItsTimeAndGoes) {
    Overlay o = add(Kind::kProgress);
    current_ = &o;
    auto* dialog = static_cast<ProgressTouchDialog*>(o.layer);
    // The dialog leaves the scene when it times out. This reference keeps it alive, so a repeated
    // callback in the later frames would still be counted.
    RefPtr<engine::Layer> keep(dialog);
    EXPECT_EQ(ProgressTouchDialog::create()->getTimeoutSeconds(), 10);

    frames(6);  // one 0.1 s tick: the spinner turns 20 degrees
    EXPECT_FLOAT_EQ(dialog->getSpinner()->getRotation(), 20.0f);
    frames(294);  // 5.0 s: the time is used up, the next tick acts
    EXPECT_EQ(o.timeouts, 0);
    EXPECT_NE(scene_->getChildByName("mProgressTouchDialog"), nullptr);
    // Frames 301 to 305 fall inside the next tick, so nothing may happen until the step that makes
    // 306.
    frames(5);
    EXPECT_EQ(o.timeouts, 0);
    step();  // 5.1 s
    EXPECT_EQ(o.timeouts, 1);
    EXPECT_EQ(o.sender, dialog);
    EXPECT_EQ(scene_->getChildByName("mProgressTouchDialog"), nullptr);
    frames(120);
    EXPECT_EQ(o.timeouts, 1);
}

TEST_F(OverlaysTest, FullOverlayTimesOutAfterFiveSecondsAndLeavesRemovalToItsOwner) {
    Overlay o = add(Kind::kFull);
    current_ = &o;
    frames(305);
    EXPECT_EQ(o.timeouts, 0);
    step();  // 5.1 s
    EXPECT_EQ(o.timeouts, 1);
    EXPECT_EQ(o.sender, o.layer);
    // The callback has run, yet the overlay is still a child of the scene: with a callback set,
    // removal is left to the owner.
    EXPECT_EQ(scene_->getChildByName("dialog_banLayer"), o.layer);
    frames(120);
    EXPECT_EQ(o.timeouts, 1);
    o.layer->removeFromParent();

    // With nobody to remove it, it removes itself rather than block for good.
    add(Kind::kFull, false);
    frames(306);
    EXPECT_EQ(scene_->getChildByName("dialog_banLayer"), nullptr);
    tap(360, 640);
    EXPECT_EQ(floorTouches_, 1);
}

// Frame times that float rounds down sum to a hair under the time-out; the
// time is still used up on the exact tick, not one tick later.
TEST_F(OverlaysTest, FrameTimesThatRoundDownStillTimeOutOnTheExactTick) {
    // The frame times divide the time-out evenly on paper: 7 / 0.7 is 10 ticks and 5 / (5/6) is 6.
    // The callback is expected one tick later, on the 11th and the 7th.
    const struct {
        Kind kind;
        int timeoutSeconds;
        float frame;      // each frame is one tick
        int usedUpAfter;  // ticks that use the time up
    } cases[] = {{Kind::kProgress, 7, 0.7f, 10}, {Kind::kFull, 5, 5.0f / 6.0f, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Overlay o = add(c.kind);
        current_ = &o;
        // Needed because the progress overlay is taken off the scene and added again below, and
        // would otherwise lose its owner in between.
        RefPtr<engine::Layer> keep(o.layer);
        if (auto* progress = dynamic_cast<ProgressTouchDialog*>(o.layer)) {
            progress->setTimeoutSeconds(c.timeoutSeconds);
            o.layer->removeFromParent();  // the time-out counts from the entry
            scene_->addChild(o.layer, 99999);
        }
        // Drives the main loop directly to choose the frame time, which step() and frames() don't
        // offer.
        for (int i = 0; i < c.usedUpAfter; ++i) engine::Director::getInstance()->mainLoop(c.frame);
        EXPECT_EQ(o.timeouts, 0);
        engine::Director::getInstance()->mainLoop(c.frame);
        EXPECT_EQ(o.timeouts, 1);
        // The progress overlay has already gone by itself; the full one is still there and must go
        // before its record does.
        if (o.layer->getParent() != nullptr) o.layer->removeFromParent();
    }
}

TEST_F(OverlaysTest, AnOverlayRemovedEarlyNeverTimesOut) {
    for (Kind kind : {Kind::kProgress, Kind::kFull}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Overlay o = add(kind);
        current_ = &o;
        RefPtr<engine::Layer> keep(o.layer);
        // 200 frames are 33 whole ticks, or 3.3 s, and two frames of an unfinished tick.
        frames(200);
        o.layer->removeFromParent();
        // Longer than the whole time-out, so time spent off the scene would show up as a call.
        frames(400);
        EXPECT_EQ(o.timeouts, 0);
        // Shown again, it blocks touches again; the progress overlay counts
        // its time-out from the start, the blocker goes on with what it had
        // left (5 s from its creation, not from each entry).
        scene_->addChild(o.layer, 99999);
        floorTouches_ = 0;
        tap(360, 640);
        EXPECT_EQ(floorTouches_, 0);
        // The progress overlay needs its full 306 frames again. The blocker has used 33 of its 51
        // ticks, so 18 remain, which is 108 frames; the two spare frames from before the removal
        // don't count. Both numbers stop one frame short, and the step below completes the tick.
        frames(kind == Kind::kProgress ? 305 : 107);
        EXPECT_EQ(o.timeouts, 0);
        step();
        EXPECT_EQ(o.timeouts, 1);
        if (o.layer->getParent() != nullptr) o.layer->removeFromParent();
    }
}

TEST_F(OverlaysTest, MasksCoverTheWindowBehindEverything) {
    const struct {
        Kind kind;
        uint8_t opacity;
        const char* name;
    } cases[] = {{Kind::kProgress, 135, ""}, {Kind::kFull, 0, "bg"}};
    for (const auto& c : cases) {
        Overlay o = add(c.kind);
        current_ = &o;
        // Calling front() on an empty list is undefined, so the test has to stop here if there are
        // no children.
        ASSERT_FALSE(o.layer->getChildren().empty());
        auto* mask = dynamic_cast<engine::Scale9Sprite*>(o.layer->getChildren().front());
        ASSERT_NE(mask, nullptr);
        // A negative order places the mask behind the overlay's other children, such as the
        // spinner.
        EXPECT_EQ(mask->getLocalZOrder(), -1);
        EXPECT_EQ(mask->getOpacity(), c.opacity);
        EXPECT_EQ(mask->getName(), c.name);
        EXPECT_EQ(mask->inspectImage(), "mask9.png");
        EXPECT_FLOAT_EQ(mask->getInsetLeft(), 2.0f);
        EXPECT_FLOAT_EQ(mask->getInsetBottom(), 2.0f);
        EXPECT_EQ(mask->getBoundingBox(), engine::Rect(0, 0, 720, 1280));
        o.layer->removeFromParent();
    }
    ProgressTouchDialog* d = ProgressTouchDialog::create();
    EXPECT_EQ(d->getSpinner()->inspectImage(), "circle_progress.png");
    EXPECT_EQ(d->getSpinner()->getPosition(), Vec2(360, 640));
}

}  // namespace

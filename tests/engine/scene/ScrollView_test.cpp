// Scroll views: offset limits, which touches they claim, dragging,
// deceleration and bounce, animated offsets, and leaving the stage while
// moving.
#include "engine/scene/ScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewsFixture.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"

namespace engine {
namespace {

// Exercises scroll views by feeding them touches and stepping frames, then reading the offset back
// from the view and from this delegate, which logs the offset at every scroll callback. The log
// matters because a view may pass through positions that its final offset no longer shows, such as
// an overshoot before a bounce. Offsets are positions of the content relative to the view, so the
// top of tall content is a negative y. The tests run from fixed limits through touch claiming and
// dragging to flings, timed animations and removal in mid-motion.
struct Recorder : ScrollViewDelegate {
    void scrollViewDidScroll(ScrollView* view) override {
        ++scrolls;
        offsets.push_back(view->getContentOffset());
    }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    int scrolls = 0;
    int zooms = 0;
    std::vector<Vec2> offsets;
};

// Gives each test a recorder and a way to make views that report to it. Its counts run on across
// all views of one test, so a test making several views saves a count or clears the log before it
// compares.
class ScrollViewTest : public ViewsTest {
protected:
    // A 300 × 400 view at (100, 200) over `content`, on the scene.
    ScrollView* makeView(const Size& content, ScrollView::Direction direction) {
        ScrollView* view = ScrollView::create(Size(300, 400));
        view->setPosition(100, 200);
        view->setDirection(direction);
        view->setContentSize(content);
        view->setDelegate(&recorder_);
        scene_->addChild(view);
        return view;
    }
    // Compares with a tolerance, since dragged and eased offsets are sums of float steps; places
    // that need an exact landing use EXPECT_EQ instead.
    void expectOffset(const ScrollView* view, const Vec2& expected, const std::string& what) {
        EXPECT_NEAR(view->getContentOffset().x, expected.x, 1e-3) << what;
        EXPECT_NEAR(view->getContentOffset().y, expected.y, 1e-3) << what;
    }

    Recorder recorder_;
};

// The lower limit is view size minus zoomed content size: 400 − 1000 = −600, or 400 − 2000 = −1600
// at zoom 2. Content shorter than the view has both limits at 400 − 100 = 300, which pins it to
// the top; narrower content is pinned at x = 0.
TEST_F(ScrollViewTest, OffsetLimitsFollowContentViewAndZoom) {
    const struct Case {
        const char* what;
        Size content;
        float zoom;
        Vec2 min, max;
    } cases[] = {
        {"taller than the view", Size(300, 1000), 1, Vec2(0, -600), Vec2(0, 0)},
        {"shorter: sticks to the top", Size(300, 100), 1, Vec2(0, 300), Vec2(0, 300)},
        {"wider than the view", Size(900, 400), 1, Vec2(-600, 0), Vec2(0, 0)},
        {"narrower: sticks to the left", Size(100, 400), 1, Vec2(0, 0), Vec2(0, 0)},
        {"zoomed in", Size(300, 1000), 2, Vec2(-300, -1600), Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        ScrollView* view = makeView(c.content, ScrollView::Direction::BOTH);
        EXPECT_EQ(view->getContentSize(), c.content) << c.what;
        EXPECT_EQ(view->getContainer()->getContentSize(), c.content) << c.what;
        const int zooms = recorder_.zooms;
        view->setZoomScale(c.zoom);
        // Setting the scale the view already has must stay silent, so a zoom of 1 adds no
        // callback.
        EXPECT_EQ(recorder_.zooms, zooms + (c.zoom != 1 ? 1 : 0)) << c.what;
        EXPECT_EQ(view->minContainerOffset(), c.min) << c.what;
        EXPECT_EQ(view->maxContainerOffset(), c.max) << c.what;
        // Aims far outside on both axes, so the immediate, unanimated call has to land exactly on
        // the limit each time.
        view->setContentOffset(Vec2(5000, 5000));
        expectOffset(view, c.max, c.what);
        view->setContentOffset(Vec2(-5000, -5000));
        expectOffset(view, c.min, c.what);
        // The offset is the container's own position, with no separate copy that could drift from
        // it.
        EXPECT_EQ(view->getContainer()->getPosition(), view->getContentOffset()) << c.what;
    }
}

TEST_F(ScrollViewTest, ClaimsAndSwallowsOnlyTouchesInsideTheVisibleView) {
    // A claiming listener on a node drawn below the view.
    Node* below = Node::create();
    scene_->addChild(below);
    int belowBegan = 0;
    auto* l = EventListenerTouchOneByOne::create();
    // Counts the call and then returns true through the comma operator. Returning true makes it a
    // real rival for the touch, so a count of 0 shows that the view swallowed it.
    l->onTouchBegan = [&](Touch*, Event*) { return ++belowBegan, true; };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, below);
    Node* holder = Node::create();
    scene_->addChild(holder);
    ScrollView* view = ScrollView::create(Size(300, 400));
    view->setPosition(100, 200);
    // The view hangs below a holder so that a row can hide an ancestor while the view's own
    // visible flag stays set. The holder joins the scene after the other node, so the view is
    // drawn above it and is asked first.
    holder->addChild(view);

    const struct {
        const char* what;
        Vec2 at;
        bool hideHolder;
        bool viewClaims;
    } cases[] = {
        {"inside", Vec2(250, 300), false, true},
        {"on the edge", Vec2(400, 600), false, true},
        {"left of it", Vec2(99, 300), false, false},
        {"above it", Vec2(250, 601), false, false},
        {"inside, ancestor hidden", Vec2(250, 300), true, false},
    };
    for (const auto& c : cases) {
        holder->setVisible(!c.hideHolder);
        belowBegan = 0;
        touch(TouchKind::BEGAN, c.at.x, c.at.y);
        EXPECT_EQ(view->isTouching(), c.viewClaims) << c.what;
        // Exactly one of the two gets the touch: the listener below counts 0 when the view claims
        // it and 1 when it doesn't. The view spans x 100 to 400 and y 200 to 600, edges included.
        EXPECT_EQ(belowBegan, c.viewClaims ? 0 : 1) << c.what;
        // Ends the touch even when the view refused it, because the listener below has then
        // claimed it and the next row needs a fresh start.
        touch(TouchKind::ENDED, c.at.x, c.at.y);
        EXPECT_FALSE(view->isTouching()) << c.what;
    }
}

TEST_F(ScrollViewTest, DragFollowsTheFingerAlongItsAxesOnceBeyondTheThreshold) {
    const struct Case {
        const char* what;
        ScrollView::Direction direction;
        bool bounce;
        Vec2 start;     // content offset when the touch begins
        // Once dragging starts, the whole distance from the first touch counts, including the 10
        // points spent under the threshold: −1000 + 40 = −960. Starting at −10 with bounce, 10
        // points reach the limit at 0 and the other 30 count half, giving 15.
        Vec2 expected;  // after the finger moved by (30, 40)
    } cases[] = {
        {"vertical", ScrollView::Direction::VERTICAL, true, Vec2(-1000, -1000), Vec2(-1000, -960)},
        {"horizontal", ScrollView::Direction::HORIZONTAL, true, Vec2(-1000, -1000), Vec2(-970, -1000)},
        {"both", ScrollView::Direction::BOTH, true, Vec2(-1000, -1000), Vec2(-970, -960)},
        // From the upper limit: beyond it the content moves at half speed.
        {"beyond the limit, bounce", ScrollView::Direction::VERTICAL, true, Vec2(0, -10), Vec2(0, 15)},
        {"beyond the limit, no bounce", ScrollView::Direction::VERTICAL, false, Vec2(0, -10), Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        ScrollView* view = makeView(Size(3000, 3000), c.direction);
        view->setBounceable(c.bounce);
        view->setContentOffset(c.start);
        touch(TouchKind::BEGAN, 250, 300);
        touch(TouchKind::MOVED, 256, 308);  // 10 points: still a press
        EXPECT_FALSE(view->isDragging()) << c.what;
        expectOffset(view, c.start, c.what);
        touch(TouchKind::MOVED, 280, 340);
        EXPECT_TRUE(view->isDragging()) << c.what;
        expectOffset(view, c.expected, c.what);
        frames(10);  // the finger rests, so the release does not fling
        touch(TouchKind::ENDED, 280, 340);
        EXPECT_FALSE(view->isDecelerating()) << c.what;
        frames(20);  // a bounce eases back inside
        // The upper limit here is 0, so only the row that ended at 15 is expected to return; the
        // others must stay where the finger left them.
        expectOffset(view, view->maxContainerOffset().y < c.expected.y ? Vec2(0, 0) : c.expected, c.what);
        // Every row puts its view at the same place, so the old one leaves the stage before the
        // next one takes touches there.
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, FlingDeceleratesAndStops) {
    ScrollView* view = makeView(Size(300, 3000), ScrollView::Direction::VERTICAL);
    view->setContentOffset(Vec2(0, -2600));    // the top of the content
    drag(Vec2(250, 300), Vec2(250, 500), 10);  // 20 points a frame: 1200 points/s
    expectOffset(view, Vec2(0, -2400), "released");
    ASSERT_TRUE(view->isDecelerating());

    float last = view->getContentOffset().y;
    int moving = 0;
    // The cap of 600 frames keeps a view that never settles from hanging the run; the checks after
    // the loop then report it.
    while (view->isDecelerating() && moving < 600) {
        step();
        // Allows equal values because a slow frame may not move the content, but a step backwards
        // would mean the fling changed direction.
        EXPECT_GE(view->getContentOffset().y, last);
        last = view->getContentOffset().y;
        ++moving;
    }
    EXPECT_FALSE(view->isDecelerating());
    EXPECT_GT(moving, 10);
    EXPECT_LT(moving, 180) << "stops when slow";
    EXPECT_GT(last, -2400 + 200) << "carried on well past the release";
    const int scrolls = recorder_.scrolls;
    frames(10);
    // Compared exactly: once the view says it has stopped, ten more frames may neither move it nor
    // call the delegate.
    EXPECT_EQ(view->getContentOffset().y, last);
    EXPECT_EQ(recorder_.scrolls, scrolls);
}

TEST_F(ScrollViewTest, FlingPastTheEndStopsThereOrBouncesBack) {
    for (bool bounce : {false, true}) {
        ScrollView* view = makeView(Size(300, 1000), ScrollView::Direction::VERTICAL);
        view->setBounceable(bounce);
        view->setContentOffset(Vec2(0, -500));  // near the top (−600)
        // Drops the offsets logged by the previous pass and by the positioning call, so the lowest
        // value comes from this drag alone.
        recorder_.offsets.clear();
        drag(Vec2(250, 500), Vec2(250, 300), 10);
        // Coasting and easing back are reported by separate flags, so the loop waits until both
        // are clear, for 240 frames at most.
        for (int i = 0; i < 240 && (view->isDecelerating() || view->isAnimating()); ++i) step();
        EXPECT_FALSE(view->isDecelerating() || view->isAnimating()) << bounce;
        float lowest = 0;
        // The pull of 200 points from −500 aims past the limit at −600. With bounce the log must
        // hold something below −620; without it, no logged offset may fall below −600, even for
        // one frame.
        for (const Vec2& o : recorder_.offsets) lowest = std::min(lowest, o.y);
        if (bounce) {
            EXPECT_LT(lowest, -600 - 20) << "went past the end";
        } else {
            EXPECT_EQ(lowest, -600) << "stopped at the end";
        }
        expectOffset(view, Vec2(0, -600), bounce ? "bounced back" : "stopped");
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, AnimatedOffsetArrivesOnTheFrameItsDurationEnds) {
    const struct {
        float seconds;  // 0: setContentOffset(offset, true)
        // The number of steps to arrival at 60 frames a second: 0.5 × 60 = 30. The call without a
        // duration must arrive on its ninth frame.
        int frames;
    } cases[] = {{0.5f, 30}, {1.0f, 60}, {0.0f, 9}};
    for (const auto& c : cases) {
        ScrollView* view = makeView(Size(300, 3000), ScrollView::Direction::VERTICAL);
        view->setContentOffset(Vec2(0, -2600));
        const Vec2 target(0, -100);
        if (c.seconds > 0) {
            view->setContentOffsetInDuration(target, c.seconds);
        } else {
            view->setContentOffset(target, true);
        }
        float previous = view->getContentOffset().y;
        // Runs one frame fewer than the duration. Each has to move forward, and after the last the
        // content must still be short of the target, so arriving early fails as much as arriving
        // late.
        for (int f = 1; f < c.frames; ++f) {
            step();
            EXPECT_GT(view->getContentOffset().y, previous) << c.seconds << " frame " << f;
            previous = view->getContentOffset().y;
        }
        EXPECT_LT(previous, target.y) << c.seconds;
        EXPECT_TRUE(view->isAnimating());
        step();
        // Exact on purpose: the last frame has to set the target itself, not a rounded value close
        // to it.
        EXPECT_EQ(view->getContentOffset(), target) << c.seconds;
        EXPECT_EQ(recorder_.offsets.back(), target) << "the delegate saw the arrival";
        EXPECT_FALSE(view->isAnimating());
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, LeavingTheStageWhileMovingStopsAndCallsNothingMore) {
    // Holds a reference of its own, because removal from the parent would otherwise leave nothing
    // here to keep the view alive for the checks that follow.
    RefPtr<ScrollView> view(makeView(Size(300, 3000), ScrollView::Direction::VERTICAL));
    view->setContentOffset(Vec2(0, -2600));
    drag(Vec2(250, 300), Vec2(250, 500), 10);
    step();
    ASSERT_TRUE(view->isDecelerating());
    view->removeFromParent();
    // Checked before any further frame runs, so leaving the stage itself must end the motion, not
    // the next update.
    EXPECT_FALSE(view->isDecelerating());
    const int scrolls = recorder_.scrolls;
    frames(5);
    EXPECT_EQ(recorder_.scrolls, scrolls);

    // Put back and dragged, then destroyed mid-drag: nothing calls into it.
    scene_->addChild(view.get());
    touch(TouchKind::BEGAN, 250, 300);
    touch(TouchKind::MOVED, 250, 350);
    EXPECT_TRUE(view->isDragging());
    view->removeFromParent();
    EXPECT_FALSE(view->isTouching());
    // Drops the test's reference while the touch is still down. The moves and the release after it
    // belong to a touch that the view had claimed, so the dispatcher must not reach for the old
    // view.
    view = nullptr;
    touch(TouchKind::MOVED, 250, 400);
    touch(TouchKind::ENDED, 250, 400);
    frames(5);
    // The one extra call is the move to 350 made while the view was on stage; the later events add
    // none.
    EXPECT_EQ(recorder_.scrolls, scrolls + 1);
}

}  // namespace
}  // namespace engine

// Timers and per-frame updates at 60 fps, and changes made from callbacks.
#include "engine/runtime/Scheduler.h"

#include <string>
#include <vector>

#include "RuntimeFixture.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"

namespace engine {
namespace {

Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}

// Records the frame numbers on which each timer fires, so the expected lists are simply times
// multiplied by 60.
TEST_F(RuntimeTest, TimersFireOnTheRightFrames) {
    struct Case {
        const char* what;
        float interval;
        unsigned int repeat;
        float delay;
        std::vector<int> firing;  // within the first 200 frames
    };
    // The repeat count is the number of calls after the first, so 2 gives three. A delay replaces
    // the first interval: 0.3 s after 1 s fires at frame 60, then 18 frames apart at 78 and 96.
    const Case cases[] = {
        {"once after 0.05 s", 0.0f, 0, 0.05f, {3}},
        {"once after 2 s", 0.0f, 0, 2.0f, {120}},
        {"once, no delay", 0.0f, 0, 0.0f, {1}},
        {"every second", 1.0f, kRepeatForever, 0.0f, {60, 120, 180}},
        {"every 0.5 s, three calls", 0.5f, 2, 0.0f, {30, 60, 90}},
        {"every 0.3 s after 1 s", 0.3f, 2, 1.0f, {60, 78, 96}},
        {"every 0.1 s", 0.1f, 4, 0.0f, {6, 12, 18, 24, 30}},
        {"every 0.05 s", 0.05f, 3, 0.0f, {3, 6, 9, 12}},
    };
    for (const Case& c : cases) {
        // Starts each case on a fresh scene and sets frame_ back to 0, so the first step() is
        // frame 1.
        SetUp();
        Node* node = Node::create();
        scene_->addChild(node);
        std::vector<int> fired;
        node->schedule([&](float) { fired.push_back(frame_); }, c.interval, c.repeat, c.delay, "t");
        frames(200);
        EXPECT_EQ(fired, c.firing) << c.what;
        // A timer that has used up its repeats is no longer scheduled, while one that repeats
        // forever still is after 200 frames.
        EXPECT_EQ(node->isScheduled("t"), c.repeat == kRepeatForever) << c.what;
    }
}

// 0.7f and 0.9f lie just below 0.7 and 0.9, so n such frames add up to a
// little less than n × 0.7 s or n × 0.9 s; 1/60 is the usual frame. A timer
// and an action due after n frames' time end on frame n, not a frame late
// (the sum falls short) nor early.
TEST_F(RuntimeTest, FrameTimesInexactInFloatEndTimersAndActionsOnTheirFrame) {
    struct Case {
        float dt;
        int frames;
        float seconds;
    };
    const Case cases[] = {
        {0.7f, 10, 7.0f},         {0.7f, 50, 35.0f},           {0.9f, 20, 18.0f},
        {1.0f / 60.0f, 30, 0.5f}, {1.0f / 60.0f, 3600, 60.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        Node* node = Node::create();
        scene_->addChild(node);
        int frame = 0, timerFrame = 0, actionFrame = 0, repeats = 0;
        node->scheduleOnce([&](float) { timerFrame = frame; }, c.seconds, "once");
        // The interval works out at about one frame, for example 7.0 / 10 = 0.7 s, so the timer is
        // due in each frame and a rounding slip would show as a missed call.
        node->schedule([&](float) { ++repeats; }, c.seconds / static_cast<float>(c.frames), "each");
        node->runAction(Sequence::create(DelayTime::create(c.seconds),
                                         CallFunc::create([&] { actionFrame = frame; }), nullptr));
        // The callbacks read frame by reference, so it must be the variable declared outside the
        // loop. One frame more than needed is run, so a late timer records a wrong number and does
        // not stay at 0.
        for (frame = 1; frame <= c.frames + 1; ++frame) Director::getInstance()->mainLoop(c.dt);
        SCOPED_TRACE(testing::Message() << c.frames << " frames of " << c.dt);
        EXPECT_EQ(timerFrame, c.frames);
        EXPECT_EQ(actionFrame, c.frames);
        EXPECT_EQ(repeats, c.frames + 1);  // once a frame, none skipped
    }
}

TEST_F(RuntimeTest, CallbacksReceiveTheTimeSinceTheirPreviousCall) {
    Node* node = Node::create();
    scene_->addChild(node);
    std::vector<float> passed;
    // Two repeats after a 0.5 s delay: calls come at 0.5, 0.75 and 1.0 s, the last on frame 60.
    // The first call is told about the delay, not the interval.
    node->schedule([&](float dt) { passed.push_back(dt); }, 0.25f, 2, 0.5f, "t");
    frames(60);
    ASSERT_EQ(passed.size(), 3u);
    EXPECT_NEAR(passed[0], 0.5f, 1e-5);
    EXPECT_NEAR(passed[1], 0.25f, 1e-5);
    EXPECT_NEAR(passed[2], 0.25f, 1e-5);

    // A paused node's timer gets the time it actually ran.
    std::vector<float> timed;
    node->schedule([&](float dt) { timed.push_back(dt); }, 0.5f, "p");
    // 15 frames before the pause and 15 after make 30, which is 0.5 s. The 100 paused frames count
    // neither towards the due time nor towards the value passed.
    frames(15);
    node->pause();
    frames(100);
    node->resume();
    frames(15);
    ASSERT_EQ(timed.size(), 1u);
    EXPECT_NEAR(timed[0], 0.5f, 1e-5);
}

// Updates run in ascending priority, and timers come after them even when they were scheduled
// first, as the one here is.
TEST_F(RuntimeTest, UpdatesRunEveryFrameByPriorityBeforeTimers) {
    std::vector<std::string> order;
    struct Updater : Node {
        std::vector<std::string>* order = nullptr;
        std::string tag;
        void update(float) override { order->push_back(tag); }
    };
    auto make = [&](const char* tag, int priority) {
        auto* u = Factory::create<Updater>();
        u->order = &order;
        u->tag = tag;
        scene_->addChild(u);
        u->scheduleUpdateWithPriority(priority);
        return u;
    };
    int object = 0;  // a plain object target
    scheduler()->schedule([&](float) { order.push_back("timer"); }, &object, 0.0f, "t");
    make("late", 5);
    make("early", -5);
    make("middle", 0);
    // Shares priority 0 with "middle" and runs after it because it was scheduled later.
    scheduler()->scheduleUpdate([&](float) { order.push_back("plain"); }, &object, 0);
    step();
    EXPECT_EQ(order, (std::vector<std::string>{"early", "middle", "plain", "late", "timer"}));
    // The target is a local variable and the callbacks capture order by reference, so both entries
    // must go before the test returns.
    scheduler()->unscheduleAllForTarget(&object);
}

TEST_F(RuntimeTest, PlainObjectsAreNeverPausedNodesPauseOffStage) {
    int objectCalls = 0, nodeCalls = 0;
    int object = 0;
    // Held by a RefPtr because the node spends several frames without a parent, and the pool would
    // otherwise release it at the end of the first.
    RefPtr<Node> node(Node::create());
    scheduler()->schedule([&](float) { ++objectCalls; }, &object, 0.0f, "o");
    node->schedule([&](float) { ++nodeCalls; }, "n");
    frames(3);
    EXPECT_EQ(objectCalls, 3);
    EXPECT_EQ(nodeCalls, 0);  // never entered the stage
    scene_->addChild(node.get());
    frames(3);
    EXPECT_EQ(nodeCalls, 3);
    node->removeFromParentAndCleanup(false);
    frames(3);
    EXPECT_EQ(nodeCalls, 3);
    // Three rounds of three frames. The plain object's timer ran through all of them, while the
    // node's counted only the three frames spent on stage.
    EXPECT_EQ(objectCalls, 9);
    scheduler()->unschedule("o", &object);
    frames(1);
    EXPECT_EQ(objectCalls, 9);
}

// The first half changes other timers from a callback, and the second half restarts the timer that
// is being run.
TEST_F(RuntimeTest, CallbacksMayRescheduleAndUnscheduleAnything) {
    Node* node = Node::create();
    scene_->addChild(node);
    std::vector<std::string> calls;
    // "a" unschedules "b" (due later in the same frame) and itself, and
    // schedules "c", which first runs in the next frame.
    node->schedule(
        [&, node](float) {
            calls.push_back("a" + std::to_string(frame_));
            node->unschedule("b");
            node->unschedule("a");
            node->schedule([&](float) { calls.push_back("c" + std::to_string(frame_)); }, "c");
        },
        "a");
    node->schedule([&](float) { calls.push_back("b" + std::to_string(frame_)); }, "b");
    frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c2"}));

    // A timer that schedules its own key again restarts itself.
    calls.clear();
    int rounds = 0;
    // Kept in a named std::function so that it can schedule itself again. It captures itself by
    // reference, so it must outlive the timer.
    std::function<void(float)> again = [&](float) {
        calls.push_back("r" + std::to_string(frame_));
        if (++rounds < 3) node->scheduleOnce(again, 0.05f, "r");
    };
    // 0.05 s is three frames. Two have passed, so the timer fires on frame 5, and each call starts
    // a new wait from its own frame: 8, then 11. The third round does not schedule again.
    node->scheduleOnce(again, 0.05f, "r");
    frames(12);
    // "c" was scheduled in the first half and still runs in each frame. It comes before "r" in the
    // frames they share.
    EXPECT_EQ(calls, (std::vector<std::string>{"c3", "c4", "c5", "r5", "c6", "c7", "c8", "r8", "c9", "c10",
                                               "c11", "r11", "c12", "c13", "c14"}));
}

// A callback clears its node's entries, its own included, and takes the node off the stage, all
// while the scheduler is working through them.
TEST_F(RuntimeTest, UnscheduleAllFromInsideACallback) {
    int destroyed = 0;
    struct Doomed : Node {
        int* d = nullptr;
        ~Doomed() override { ++*d; }
    };
    auto* node = Factory::create<Doomed>();
    node->d = &destroyed;
    scene_->addChild(node);
    int later = 0;
    node->scheduleUpdate();
    node->schedule(
        [node](float) {
            // The captured node pointer is read again on the next line, so the scheduler must keep
            // the running callback alive after its entry has been removed.
            node->unscheduleAllCallbacks();
            node->removeFromParent();
        },
        "first");
    node->schedule([&](float) { ++later; }, "second");
    // More than one frame is run, so an entry left behind for the destroyed node would have a
    // chance to be called.
    frames(3);
    EXPECT_EQ(destroyed, 1);
    // "second" was due in the same frame as "first" but was unscheduled before its turn.
    EXPECT_EQ(later, 0);
}

}  // namespace
}  // namespace engine

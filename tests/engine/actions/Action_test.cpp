// Actions and the action manager: frame-exact timing at 60 fps, what each
// action does to its node, and safety when callbacks remove or stop things.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Blink.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/CallFuncN.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Place.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// The step given to every mainLoop call here, so seconds become frames by multiplying by 60: 0.1 s
// is 6 frames.
constexpr float kDt = 1.0f / 60.0f;

// Gives each test a running scene with one plain node on it. The director is one per process, so
// it is reset both before and after a test to keep scenes and actions from reaching the next one.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director* d = Director::getInstance();
        d->reset();
        d->setView(View::createWithFrameSize("test", Size(720, 1280)));
        scene_ = Scene::create();
        d->runWithScene(scene_);
        // This frame is spent before node_ exists, so the frames a test counts begin after it.
        d->mainLoop(kDt);
        node_ = Node::create();
        scene_->addChild(node_);
    }
    void TearDown() override { Director::getInstance()->reset(); }

    // Runs frames until `done` holds; returns the frame it first held on
    // (counting from 1), or 0 after `limit` frames.
    int framesUntil(const std::function<bool()>& done, int limit = 400) {
        // The condition is tested only after a frame has run, so one that holds from the start
        // gives 1, and 0 can only mean that the limit was reached.
        for (int frame = 1; frame <= limit; ++frame) {
            Director::getInstance()->mainLoop(kDt);
            if (done()) return frame;
        }
        return 0;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(kDt);
    }

    // Plain pointers that hold no reference: the director keeps the scene and the scene keeps
    // node_, until TearDown resets the director.
    Scene* scene_ = nullptr;
    Node* node_ = nullptr;
};

// Counts its own destruction.
class Doomed : public Node {
public:
    static Doomed* create(int* destroyed) {
        return Factory::create<Doomed>([&](Doomed& d) {
            // Set before init, because the destructor writes through this pointer without a check
            // and may run even when init fails.
            d.destroyed_ = destroyed;
            return d.init();
        });
    }
    // The counter is a local of the test, so the node has to be gone before the test body returns.
    ~Doomed() override { ++*destroyed_; }

protected:
    friend class engine::Factory;
    Doomed() = default;

private:
    int* destroyed_ = nullptr;
};

TEST_F(ActionTest, ActionsEndOnTheFirstFrameTheirTimeIsUp) {
    struct Case {
        const char* what;
        // A maker rather than a finished action: one built along with the table would have to
        // outlive the frames of the rows before it.
        std::function<FiniteTimeAction*()> make;
        int endFrame;
    };
    // The end frame is the time times 60, rounded up, and at least 1. Leftover time passes between
    // rounds as well: 3 × 0.11 s is 19.8 frames and ends on frame 20, while rounds of 7 whole
    // frames would end on 21.
    const Case cases[] = {
        {"move 0.5 s", [] { return MoveBy::create(0.5f, Vec2(10, 0)); }, 30},
        {"delay 0.05 s", [] { return DelayTime::create(0.05f); }, 3},
        {"delay 1 s", [] { return DelayTime::create(1.0f); }, 60},
        {"delay 0", [] { return DelayTime::create(0.0f); }, 1},
        {"call", [] { return CallFunc::create([] {}); }, 1},
        {"two quarters", [] { return Sequence::create(DelayTime::create(0.25f), DelayTime::create(0.25f)); },
         30},
        // 0.51 s ends on frame 31 with 1/150 s left over, which the next
        // action uses: the whole second ends on frame 60, not 61.
        {"leftover flows",
         [] { return Sequence::create(DelayTime::create(0.51f), DelayTime::create(0.49f)); }, 60},
        {"repeat 5 × 0.1 s", [] { return Repeat::create(DelayTime::create(0.1f), 5); }, 30},
        {"repeat 3 × 0.11 s", [] { return Repeat::create(DelayTime::create(0.11f), 3); }, 20},
        {"spawn", [] { return Spawn::create(DelayTime::create(0.2f), FadeOut::create(0.5f)); }, 30},
        {"instants then delay",
         [] {
             // The two instant actions use no time, so the delay alone decides: 0.1 s is 6 frames.
             return Sequence::create(CallFunc::create([] {}), Place::create(Vec2(1, 1)),
                                     DelayTime::create(0.1f));
         },
         6},
    };
    for (const Case& c : cases) {
        FiniteTimeAction* action = c.make();
        // Holds a reference, because isDone is asked after the manager has dropped the finished
        // action.
        RefPtr<FiniteTimeAction> keep(action);
        node_->runAction(action);
        EXPECT_EQ(framesUntil([&] { return node_->getNumberOfRunningActions() == 0; }), c.endFrame) << c.what;
        EXPECT_TRUE(action->isDone()) << c.what;
    }
}

TEST_F(ActionTest, EachActionReachesItsEndStateExactly) {
    node_->setPosition(100, 100);
    node_->setScale(2.0f);
    node_->setRotation(350);
    node_->setOpacity(200);
    node_->runAction(MoveTo::create(0.5f, Vec2(40, 160)));
    node_->runAction(ScaleBy::create(0.5f, 1.5f, 0.5f));
    node_->runAction(RotateTo::create(0.5f, 10));  // the short way: +20°
    node_->runAction(FadeTo::create(0.5f, 100));

    // Each value is now midway between start and end: x from 100 to 40 gives 70, scale x from 2 to
    // 2 × 1.5 = 3 gives 2.5, and opacity from 200 to 100 gives 150.
    frames(15);  // half way
    EXPECT_NEAR(node_->getPositionX(), 70, 1e-3);
    EXPECT_NEAR(node_->getPositionY(), 130, 1e-3);
    EXPECT_NEAR(node_->getScaleX(), 2.5f, 1e-4);
    EXPECT_NEAR(node_->getScaleY(), 1.5f, 1e-4);
    EXPECT_NEAR(node_->getRotation(), 360, 1e-3);
    EXPECT_EQ(node_->getOpacity(), 150);

    frames(15);
    // Compared without a tolerance: the last step has to land on the target itself, with no
    // rounding left from the steps before.
    EXPECT_EQ(node_->getPosition(), Vec2(40, 160));
    EXPECT_EQ(node_->getScaleX(), 3.0f);
    EXPECT_EQ(node_->getScaleY(), 1.0f);
    // The turn is added to the old angle and not wrapped, 350 + 20 = 370, though the action was
    // given 10.
    EXPECT_NEAR(node_->getRotation(), 370, 1e-4);
    EXPECT_EQ(node_->getOpacity(), 100);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);

    node_->runAction(Sequence::create(ScaleTo::create(0.1f, 0.95f), RotateBy::create(0.1f, -30),
                                      FadeIn::create(0.1f), RotateBy::create(0.1f, Vec3(10, 20, 0)),
                                      Hide::create()));
    // Four parts of 0.1 s take 24 frames, and Hide runs in the last of them at no extra cost. The
    // angle goes from 370 to 340.
    frames(24);
    EXPECT_EQ(node_->getScaleX(), 0.95f);
    EXPECT_NEAR(node_->getRotation(), 340, 1e-3);
    EXPECT_EQ(node_->getOpacity(), 255);
    EXPECT_NEAR(node_->getRotation3D().y, 20, 1e-4);
    EXPECT_FALSE(node_->isVisible());
    node_->runAction(Show::create());
    frames(1);
    EXPECT_TRUE(node_->isVisible());
}

TEST_F(ActionTest, MovesStackWithOtherChangesOfPosition) {
    node_->setPosition(0, 0);
    node_->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    node_->runAction(MoveBy::create(1.0f, Vec2(0, 30)));
    frames(30);
    // The first move has brought x to 30, so this makes it 130 and the remaining half adds 30
    // more, 160 in all. A move that set x from its own start would wipe out the 100 and end at 60.
    node_->setPositionX(node_->getPositionX() + 100);  // a drag meanwhile
    frames(30);
    EXPECT_NEAR(node_->getPositionX(), 160, 1e-3);
    EXPECT_NEAR(node_->getPositionY(), 30, 1e-3);
}

TEST_F(ActionTest, BlinkTogglesAndRestoresVisibility) {
    node_->runAction(Blink::create(1.0f, 2));
    std::vector<bool> seen;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        // Entry i is the state after frame i + 1, so the first hidden stretch of 15 frames fills
        // entries 0 to 14.
        seen.push_back(node_->isVisible());
    }
    // Two cycles: hidden for the first quarter second of each, then shown.
    EXPECT_FALSE(seen[5]);
    EXPECT_TRUE(seen[20]);
    EXPECT_FALSE(seen[35]);
    EXPECT_TRUE(seen[50]);
    EXPECT_TRUE(seen[59]);

    node_->runAction(Blink::create(1.0f, 2));
    frames(5);
    EXPECT_FALSE(node_->isVisible());
    // Frame 5 lies in the hidden stretch. Stopping there has to show the node again, or it would
    // stay hidden with no action left to bring it back.
    node_->stopAllActions();
    EXPECT_TRUE(node_->isVisible());
}

TEST_F(ActionTest, ZeroDurationElementsFinishInTheSameStep) {
    std::vector<int> order;
    // The second callback checks that it is handed the node the action runs on; another node would
    // record -2 and fail the comparison. The zero delay must not push the last call into a second
    // frame.
    node_->runAction(
        Sequence::create(CallFunc::create([&] { order.push_back(1); }),
                         CallFuncN::create([&](Node* n) { order.push_back(n == node_ ? 2 : -2); }),
                         DelayTime::create(0), CallFunc::create([&] { order.push_back(3); })));
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(ActionTest, SequenceEndingInRemoveSelfFreesTheNode) {
    int destroyed = 0;
    Doomed* block = Doomed::create(&destroyed);
    scene_->addChild(block);
    // A fully transparent node must still have its actions run.
    block->setOpacity(0);
    block->runAction(Sequence::create(MoveBy::create(2.0f, Vec2(0, -200)), RemoveSelf::create()));
    // The move takes 120 frames. RemoveSelf follows within the last of them, and the node is
    // destroyed before that frame returns, though its own action took it away.
    EXPECT_EQ(framesUntil([&] { return destroyed == 1; }), 120);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);  // only node_
}

TEST_F(ActionTest, CallbackThatRemovesItsTargetStopsTheRest) {
    int destroyed = 0;
    int after = 0;
    Doomed* block = Doomed::create(&destroyed);
    scene_->addChild(block);
    // The delay ends in frame 6, and the callback then takes the node away while its sequence is
    // being stepped. The rest of the sequence and the repeat share one counter, so either of them
    // running on would lift it above 5.
    block->runAction(Sequence::create(DelayTime::create(0.1f),
                                      CallFunc::create([block] { block->removeFromParent(); }),
                                      CallFunc::create([&] { ++after; }), MoveBy::create(1, Vec2(1, 1))));
    block->runAction(RepeatForever::create(CallFunc::create([&] { ++after; })));
    frames(6);
    EXPECT_EQ(destroyed, 1);
    // The repeat ran on frames 1–5; it comes after the sequence in frame 6.
    EXPECT_EQ(after, 5);
}

TEST_F(ActionTest, CallbackThatStopsAllActionsOfItsNode) {
    int reached = 0;
    node_->runAction(Sequence::create(CallFunc::create([this] { node_->stopAllActions(); }),
                                      CallFunc::create([&] { ++reached; })));
    node_->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++reached; })));
    // The second sequence would be due on frame 30, so 40 frames are enough to expose it if the
    // stop in frame 1 had missed it.
    frames(40);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsStartedDuringAFrameBeginInTheNext) {
    Node* other = Node::create();
    scene_->addChild(other);
    node_->runAction(CallFunc::create([other] { other->runAction(MoveBy::create(1.0f, Vec2(60, 0))); }));
    frames(1);
    EXPECT_EQ(other->getPositionX(), 0);  // started in frame 1, still at rest
    frames(1);
    EXPECT_NEAR(other->getPositionX(), 1, 1e-4);
    // Frame 2 was the first of the move's 60 frames, which leaves 59.
    EXPECT_EQ(framesUntil([&] { return other->getNumberOfRunningActions() == 0; }), 59);
}

TEST_F(ActionTest, ActionsWaitWhileTheirNodeIsOffStageOrPaused) {
    // Held here because the node has no parent yet.
    RefPtr<Node> loose(Node::create());
    loose->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    frames(10);
    EXPECT_EQ(loose->getPositionX(), 0);
    scene_->addChild(loose.get());
    frames(10);
    EXPECT_NEAR(loose->getPositionX(), 10, 1e-3);
    loose->pause();
    frames(10);
    EXPECT_NEAR(loose->getPositionX(), 10, 1e-3);
    loose->resume();
    // Only frames on stage and not paused count: 10 before the pause and 20 now make the 30 of 0.5
    // s. The 20 frames of waiting are not caught up.
    frames(20);
    EXPECT_EQ(loose->getPositionX(), 30);
}

TEST_F(ActionTest, RepeatForeverRunsEachRoundFromTheLeftover) {
    int rounds = 0;
    node_->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++rounds; }))));
    // 150 frames are 2.5 s, room for exactly 5 rounds of 0.5 s.
    frames(150);
    EXPECT_EQ(rounds, 5);
    int perFrame = 0;
    // A round of no length never uses up the frame's time, so the repeat has to stop after one
    // round per frame, or the frame would never end.
    node_->runAction(RepeatForever::create(CallFunc::create([&] { ++perFrame; })));
    frames(10);
    EXPECT_EQ(perFrame, 10);
}

TEST_F(ActionTest, TagsFindAndStopActions) {
    Action* a = node_->runAction(DelayTime::create(5));
    a->setTag(7);
    Action* b = node_->runAction(DelayTime::create(5));
    b->setTag(8);
    EXPECT_EQ(node_->getActionByTag(7), a);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 2u);
    node_->stopActionByTag(7);
    EXPECT_EQ(node_->getActionByTag(7), nullptr);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    node_->stopAction(b);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    // The manager's total covers all nodes, so a stopped action left behind in its books would
    // show here.
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
    // An action runs on one node at a time.
    Action* c = node_->runAction(DelayTime::create(5));
    // c is still running on node_, so this second start must leave the scene without an action.
    scene_->runAction(c);
    EXPECT_EQ(scene_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RunningActionRetainsItsTarget) {
    int destroyed = 0;
    Doomed* loose = Doomed::create(&destroyed);
    // The node is on no scene, so the delay never advances and its action stays in the manager
    // until it is stopped.
    loose->runAction(DelayTime::create(0.1f));
    frames(10);  // the pool has let go; the waiting action still holds it
    EXPECT_EQ(destroyed, 0);
    loose->stopAllActions();
    // Reading the count after one more frame allows the release to come either at once or at the
    // frame's end.
    frames(1);
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace engine

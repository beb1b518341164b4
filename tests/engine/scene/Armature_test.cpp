/*
 * Plays the movements of a small test armature frame by frame and checks which events arrive, on
 * which frame, and what pose the bones hold. SetUp loads the data into the shared manager, which
 * has to happen before an armature can be created by name. stageArmature then puts one on the
 * stage and sends its events to events_, while step moves frame_ and the stage on together.
 * Expected frame numbers thus count the steps since frame_ was last zero.
 */
#include "engine/scene/Armature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace {

using engine::Armature;
using engine::ArmatureDataManager;
using engine::MovementEventType;
using engine::Node;
using engine::RefPtr;
using engine::Vec2;
using scene_test::fixture;
using scene_test::LogCapture;

// One reported event, stamped with the value of frame_ at the moment the callback ran.
struct Event {
    int frame;
    MovementEventType type;
    std::string movement;
};

// hit.ExportJson: armature "lj_Perfect_1" with bones "body" and its child
// "glow"; "Animation1" (30 frames, once) moves body from x 0, scale 0.2,
// opacity 255 to x 60, scale 1, rotation 90, opacity 0; "Spin" (10 frames,
// looping) turns glow once round.
class ArmatureTest : public scene_test::StageTest {
protected:
    // The manager is a singleton shared between tests, so it is emptied first and then holds just
    // this fixture's armature.
    void SetUp() override {
        StageTest::SetUp();
        ArmatureDataManager::getInstance()->clear();
        ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(fixture("hit.ExportJson")));
    }
    // The stage goes first, and the data its armatures were built from is dropped afterwards.
    void TearDown() override {
        StageTest::TearDown();
        ArmatureDataManager::getInstance()->clear();
    }

    // An armature on the stage recording its events with the frame number.
    Armature* stageArmature() {
        Armature* a = Armature::create("lj_Perfect_1");
        if (!a) return nullptr;
        scene_->addChild(a);
        // The callback captures this fixture, so frame_ is read when the event fires, not when the
        // callback is set.
        a->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType type, const std::string& id) {
                events_.push_back({frame_, type, id});
            });
        return a;
    }
    // frame_ goes up before the frame runs, so an event in the first frame after a reset is
    // recorded as 1. One sent from inside play, before any step, would show 0.
    void step(int n) {
        for (int i = 0; i < n; ++i) {
            ++frame_;
            frame();
        }
    }

    int frame_ = 0;
    std::vector<Event> events_;
};

TEST_F(ArmatureTest, UnknownArmaturesAndBadFilesAreRefused) {
    LogCapture log;
    EXPECT_EQ(Armature::create("zx_1_1"), nullptr);
    EXPECT_EQ(log.count("zx_1_1"), 1u);
    EXPECT_FALSE(ArmatureDataManager::getInstance()->addArmatureFileInfo(fixture("none.ExportJson")));
    EXPECT_FALSE(ArmatureDataManager::getInstance()->addArmatureFileInfo(fixture("broken.ExportJson")));
    // One line for each refusal: the unknown name, the absent file and the broken one.
    EXPECT_EQ(log.lines().size(), 3u);

    // Forgetting a file forgets its armatures.
    ArmatureDataManager::getInstance()->removeArmatureFileInfo(fixture("hit.ExportJson"));
    EXPECT_EQ(Armature::create("lj_Perfect_1"), nullptr);
}

TEST_F(ArmatureTest, BuildsBonesWithTheirPictures) {
    // Held by the RefPtr and not put on the stage: bones, pictures and movement names are there
    // without a single frame having run.
    RefPtr<Armature> a(Armature::create("lj_Perfect_1"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getArmatureName(), "lj_Perfect_1");
    ASSERT_EQ(a->getBoneCount(), 2u);
    Node* body = a->getBone("body");
    Node* glow = a->getBone("glow");
    ASSERT_TRUE(body && glow);
    EXPECT_EQ(body->getParent(), a.get());
    EXPECT_EQ(glow->getParent(), body);  // listed before its parent in the file
    EXPECT_EQ(glow->getPosition(), Vec2(10, 0));
    EXPECT_EQ(a->getBone("nope"), nullptr);
    ASSERT_TRUE(a->getBoneDisplay("body")->getTexture());
    EXPECT_EQ(a->getBoneDisplay("body")->getTexture()->getFileName(), fixture("hit_0.png"));

    auto* anim = a->getAnimation();
    EXPECT_TRUE(anim->hasMovement("Animation1"));
    EXPECT_FALSE(anim->hasMovement("Animation2"));
    EXPECT_EQ(anim->getMovementNames(), (std::vector<std::string>{"Animation1", "Spin"}));
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(anim->getCurrentMovementID(), "");

    // The armature's opacity reaches every display.
    a->setOpacity(128);
    EXPECT_EQ(a->getBoneDisplay("glow")->getOpacity(), 128);
}

TEST_F(ArmatureTest, MovementCompletesOnceOnTheRightFrame) {
    struct Case {
        float speed;
        int completeFrame;
    };
    // N / (60 × speed) seconds, rounded up to whole frames.
    const Case cases[] = {{1.0f, 30}, {1.5f, 20}, {2.0f, 15}, {1.1f, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        events_.clear();
        frame_ = 0;
        Armature* a = stageArmature();
        ASSERT_TRUE(a);
        a->getAnimation()->play("Animation1", -1, c.speed);
        EXPECT_TRUE(a->getAnimation()->isPlaying());
        EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), "Animation1");
        // Stops one frame short, to show that the movement has not ended early.
        step(c.completeFrame - 1);
        EXPECT_TRUE(a->getAnimation()->isPlaying());
        // Brings the total to 60 frames whatever the speed: (n − 1) + (61 − n). The frames left
        // after completion would reveal a second COMPLETE.
        step(61 - c.completeFrame);
        ASSERT_EQ(events_.size(), 2u);
        EXPECT_EQ(events_[0].type, MovementEventType::START);
        // START comes with the first advance, not from within play.
        EXPECT_EQ(events_[0].frame, 1);
        EXPECT_EQ(events_[1].type, MovementEventType::COMPLETE);
        EXPECT_EQ(events_[1].frame, c.completeFrame);
        EXPECT_EQ(events_[1].movement, "Animation1");
        EXPECT_FALSE(a->getAnimation()->isPlaying());
        EXPECT_TRUE(a->getAnimation()->isComplete());
        // It holds the last key frame.
        Node* body = a->getBone("body");
        EXPECT_FLOAT_EQ(body->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(body->getPositionX(), 60.0f);
        EXPECT_FLOAT_EQ(body->getRotation(), 90.0f);
        EXPECT_EQ(a->getBoneDisplay("body")->getOpacity(), 0);
        EXPECT_EQ(a->getBoneDisplay("glow")->getOpacity(), 0);  // under its parent
        // Taken off the stage so that it adds no events to the next case.
        a->removeFromParent();
    }
}

TEST_F(ArmatureTest, KeyFramesInterpolate) {
    Armature* a = stageArmature();
    a->getAnimation()->play("Animation1");
    Node* body = a->getBone("body");
    EXPECT_FLOAT_EQ(body->getScaleX(), 0.2f);  // the first key frame at once
    step(15);
    // Frame 15 of 30 is halfway: 0.2 + 0.8 × 0.5 = 0.6. Opacity comes to 127.5, which is why its
    // check below allows a difference of 1 either way.
    EXPECT_NEAR(body->getScaleX(), 0.6f, 1e-4f);
    EXPECT_NEAR(body->getPositionX(), 30.0f, 1e-3f);
    EXPECT_NEAR(body->getRotation(), 45.0f, 1e-3f);
    EXPECT_NEAR(a->getBoneDisplay("body")->getOpacity(), 128, 1);
    // Pause holds the pose; resume carries on.
    a->getAnimation()->pause();
    EXPECT_FALSE(a->getAnimation()->isPlaying());
    step(10);
    EXPECT_NEAR(body->getScaleX(), 0.6f, 1e-4f);
    a->getAnimation()->resume();
    step(15);
    ASSERT_EQ(events_.size(), 2u);
    // 15 frames played, 10 paused and 15 more played: the pause delays completion by its own
    // length. Resuming sends no second START, so there are still just two events.
    EXPECT_EQ(events_[1].frame, 40);
}

TEST_F(ArmatureTest, LoopingFollowsTheFlagOrTheCaller) {
    struct Case {
        const char* movement;
        // −1 leaves the choice to the movement's own flag, 0 plays once and 1 loops, whatever that
        // flag says.
        int loop;
        std::vector<std::pair<int, MovementEventType>> events;  // within 30 frames
    };
    using T = MovementEventType;
    const Case cases[] = {
        {"Spin", -1, {{1, T::START}, {10, T::LOOP_COMPLETE}, {20, T::LOOP_COMPLETE}, {30, T::LOOP_COMPLETE}}},
        {"Spin", 0, {{1, T::START}, {10, T::COMPLETE}}},
        {"Animation1", 1, {{1, T::START}, {30, T::LOOP_COMPLETE}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.movement) + " loop " + std::to_string(c.loop));
        events_.clear();
        frame_ = 0;
        Armature* a = stageArmature();
        a->getAnimation()->play(c.movement, c.loop);
        // Spin's third round ends exactly on frame 30, so this also checks that the last frame of
        // a round reports it without waiting for the next.
        step(30);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same i.
        ASSERT_EQ(events_.size(), c.events.size());
        for (size_t i = 0; i < events_.size(); ++i) {
            EXPECT_EQ(events_[i].frame, c.events[i].first);
            EXPECT_EQ(events_[i].type, c.events[i].second);
        }
        a->removeFromParent();
    }
}

TEST_F(ArmatureTest, CallbackMayReplayOrRemoveTheArmature) {
    // Replaying from COMPLETE: the new run starts counting from the next frame.
    Armature* a = stageArmature();
    int completes = 0;
    a->getAnimation()->setSpeedScale(1.5f);
    a->getAnimation()->setMovementEventCallFunc(
        [&](Armature* self, MovementEventType type, const std::string&) {
            if (type != MovementEventType::COMPLETE) return;
            events_.push_back({frame_, type, "Animation1"});
            // Only the first completion replays; without the counter the movement would start over
            // each time it ended.
            if (++completes == 1) self->getAnimation()->play("Animation1");  // keeps speed 1.5
        });
    a->getAnimation()->play("Animation1");
    step(60);
    ASSERT_EQ(events_.size(), 2u);
    // At speed 1.5 a run takes 20 frames. The replay starts during frame 20 and first advances in
    // 21, so it ends on 40; counting frame 20 again would give 39.
    EXPECT_EQ(events_[0].frame, 20);
    EXPECT_EQ(events_[1].frame, 40);
    a->removeFromParent();

    // Started from an earlier update of frame 5, before the armature's own:
    // it still first advances in frame 6.
    events_.clear();
    frame_ = 0;
    Armature* c = stageArmature();
    auto* scheduler = director_->getScheduler();
    // Priority −10 puts this update ahead of the armature's in the same frame, and the fixture
    // serves as the key for unscheduling it.
    scheduler->scheduleUpdate(
        [&, c](float) {
            if (frame_ == 5) c->getAnimation()->play("Animation1", 0, 1.0f);
        },
        this, -10);
    step(40);
    // Unscheduled before the armature goes, since the lambda keeps a plain pointer to it.
    scheduler->unscheduleUpdate(this);
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0].frame, 6);
    // Frames 6 to 35 are the 30 frames of the movement.
    EXPECT_EQ(events_[1].frame, 35);
    c->removeFromParent();

    // Removing itself with nobody else holding it.
    Armature* b = Armature::create("lj_Perfect_1");
    scene_->addChild(b, 0, "judgement");
    b->getAnimation()->setMovementEventCallFunc(
        [](Armature* self, MovementEventType type, const std::string&) {
            if (type == MovementEventType::COMPLETE) self->removeFromParent();
        });
    b->getAnimation()->play("Animation1");
    // Completion comes on frame 30; the ten frames after it run with the armature already gone
    // from the scene.
    step(40);
    EXPECT_EQ(scene_->getChildByName("judgement"), nullptr);
}

TEST_F(ArmatureTest, UnknownMovementChangesNothing) {
    Armature* a = stageArmature();
    // Opened after the armature is built, so the one line counted below comes from play.
    LogCapture log;
    a->getAnimation()->play("Animation9");
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(a->getAnimation()->isPlaying());
    step(5);
    EXPECT_TRUE(events_.empty());
}

}  // namespace

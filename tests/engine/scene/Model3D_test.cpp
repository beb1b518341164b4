/*
 * Loads small model fixtures and checks what the engine makes of them: whether a file is accepted,
 * where points of the model land on the flat stage, and how an animation plays as an action. The
 * stage fixture supplies scene_ and moves time on with frame() and frames(), while LogCapture
 * collects the lines logged during a call. The projection numbers rest on a card of 20 by 12 whose
 * centre (10, 6) is the model's origin, and the timing numbers on sixty frames a second.
 */
#include "engine/scene/Model3D.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Animate3D.h"
#include "engine/scene/Animation3D.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace {

using engine::Animate3D;
using engine::Animation3D;
using engine::Model3D;
using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using engine::Vec3;
using scene_test::fixture;
using scene_test::LogCapture;

class Model3DTest : public scene_test::StageTest {};

TEST_F(Model3DTest, OnlyOurModelFilesMakeModels) {
    const char* refused[] = {"none.c3b",   "binary.c3b",   "wrongversion.c3b",
                             "nosize.c3b", "badpivot.c3b", "digits.fnt"};
    for (const char* file : refused) {
        SCOPED_TRACE(file);
        // A fresh capture for each file, so the count below covers just the two create calls of
        // this pass.
        LogCapture log;
        EXPECT_EQ(Model3D::create(fixture(file)), nullptr);
        EXPECT_EQ(Animation3D::create(fixture(file)), nullptr);
        EXPECT_EQ(log.lines().size(), 2u);  // one line for each
    }
}

TEST_F(Model3DTest, ModelExposesSizeTextureAndAttachPoints) {
    RefPtr<Model3D> gun(Model3D::create(fixture("gun.c3b")));
    ASSERT_TRUE(gun);
    EXPECT_EQ(gun->getContentSize(), Size(20, 12));
    EXPECT_EQ(gun->getTextureFile(), fixture("gun.png"));
    EXPECT_TRUE(gun->setTexture(fixture("hit_0.png")));
    // A picture that can't be loaded must leave the current texture in place, so hit_0.png is
    // still reported afterwards.
    EXPECT_FALSE(gun->setTexture(fixture("none.jpg")));
    EXPECT_EQ(gun->getTexture()->getFileName(), fixture("hit_0.png"));

    EXPECT_EQ(gun->getAttachNode("muzzle"), nullptr);
    Node* muzzle = gun->getAttachNode("kaihuodian2");
    ASSERT_NE(muzzle, nullptr);
    EXPECT_EQ(muzzle->getParent(), gun.get());
    EXPECT_EQ(gun->getAttachNode("kaihuodian2"), muzzle);  // one node per point
    // Model units from the card's centre (10, 6).
    EXPECT_EQ(muzzle->getPosition(), Vec2(19.5f, 8.0f));

    // The point follows the model's turn about y (and tilt about x).
    gun->setRotation3D(Vec3(0, 90, 0));
    // The muzzle lies 9.5 right of the centre and 2 above it. A quarter turn leaves x at 10 + 0, a
    // half turn gives 10 − 9.5 = 0.5, and the height stays 8.
    EXPECT_NEAR(muzzle->getPositionX(), 10.0f, 1e-4f);
    EXPECT_NEAR(muzzle->getPositionY(), 8.0f, 1e-4f);
    gun->setRotation3D(Vec3(0, 180, 0));
    EXPECT_NEAR(muzzle->getPositionX(), 0.5f, 1e-4f);
    Node* grip = gun->getAttachNode("grip");  // (−4, −3, 1)
    gun->setRotation3D(Vec3(90, 0, 0));
    // Tilted a quarter turn about x, the depth of 1 becomes a height of −1 while x keeps its −4,
    // which gives (10 − 4, 6 − 1) = (6, 5).
    EXPECT_NEAR(grip->getPositionX(), 6.0f, 1e-4f);
    EXPECT_NEAR(grip->getPositionY(), 6.0f - 1.0f, 1e-4f);

    // Flags the renderer reads.
    EXPECT_FALSE(gun->isForce2DQueue());
    gun->setForce2DQueue(true);
    EXPECT_TRUE(gun->isForce2DQueue());
    gun->setCameraMask(2);
    EXPECT_EQ(gun->getCameraMask(), 2);
}

TEST_F(Model3DTest, APivotStaysAtTheAnchorAndTheCardTurnsAboutIt) {
    RefPtr<Model3D> centred(Model3D::create(fixture("gun.c3b")));
    RefPtr<Model3D> held(Model3D::create(fixture("pivot.c3b")));
    ASSERT_TRUE(centred && held);
    EXPECT_EQ(centred->getPivot(), Vec3(0, 0, 0));
    EXPECT_EQ(held->getPivot(), Vec3(-10, -6, 0));
    EXPECT_EQ(held->getContentSize(), Size(20, 12));

    struct Case {
        Vec3 rotation;
        Vec2 farCorner;  // where the card's corner (10, 6) shows
    };
    // The corner lies (20, 12) from the pivot, and the pivot shows at (10, 6). Unturned, the
    // corner shows at (30, 18); a half turn flips the 20, so x is −10; a quarter turn leaves the
    // card edge on at x = 10.
    const Case cases[] = {
        {Vec3(0, 0, 0), Vec2(30, 18)}, {Vec3(0, 180, 0), Vec2(-10, 18)}, {Vec3(0, 90, 0), Vec2(10, 18)}};
    for (const Case& c : cases) {
        held->setRotation3D(c.rotation);
        const Vec2 pivot = held->projectPoint(Vec3(-10, -6, 0));
        EXPECT_NEAR(pivot.x, 10.0f, 1e-4f);
        EXPECT_NEAR(pivot.y, 6.0f, 1e-4f);
        const Vec2 corner = held->projectPoint(Vec3(10, 6, 0));
        EXPECT_NEAR(corner.x, c.farCorner.x, 1e-4f);
        EXPECT_NEAR(corner.y, c.farCorner.y, 1e-4f);
    }
    // Attach points turn about the pivot too.
    held->setRotation3D(Vec3(0, 0, 0));
    Node* muzzle = held->getAttachNode("kaihuodian2");
    ASSERT_NE(muzzle, nullptr);
    // Seen from the pivot the muzzle is at (9.5 + 10, 2 + 6) = (19.5, 8); the pivot's own place
    // (10, 6) is then added.
    EXPECT_EQ(muzzle->getPosition(), Vec2(29.5f, 14.0f));
}

TEST_F(Model3DTest, AnimationsByNameAndTheAnimateAction) {
    LogCapture log;
    EXPECT_EQ(Animation3D::create(fixture("still.c3b")), nullptr);
    EXPECT_EQ(Animation3D::create(fixture("gun.c3b"), "fire"), nullptr);
    EXPECT_TRUE(log.lines().empty());  // a valid model without it: quietly none

    struct Case {
        const char* name;
        const char* found;
        float duration;
    };
    const Case cases[] = {{"", "default", 0.25f}, {"default", "default", 0.25f}, {"reload", "reload", 1.5f}};
    for (const Case& c : cases) {
        RefPtr<Animation3D> anim(Animation3D::create(fixture("gun.c3b"), c.name));
        ASSERT_TRUE(anim) << c.name;
        EXPECT_EQ(anim->getName(), c.found);
        EXPECT_FLOAT_EQ(anim->getDuration(), c.duration);
    }

    Model3D* gun = Model3D::create(fixture("gun.c3b"));
    scene_->addChild(gun);
    Animate3D* recoil = Animate3D::create(Animation3D::create(fixture("gun.c3b")));
    ASSERT_TRUE(recoil);
    recoil->setSpeed(2.0f);
    // Twice the speed halves the time: 0.25 s becomes 0.125 s, which is 7.5 frames.
    EXPECT_FLOAT_EQ(recoil->getDuration(), 0.125f);
    EXPECT_EQ(Animate3D::create(nullptr), nullptr);

    gun->runAction(recoil);
    EXPECT_EQ(gun->getPlayingAnimation(), "default");
    frames(4);
    // The time is told in the animation's own seconds, not the action's: 4 frames of 7.5 are about
    // 0.133 s of its 0.25 s.
    EXPECT_NEAR(gun->getAnimationTime(), 0.25f * 4 / 7.5f, 1e-4f);
    frames(3);
    EXPECT_EQ(gun->getNumberOfRunningActions(), 1u);  // 7 frames < 0.125 s
    // The eighth frame passes 7.5, so the action ends and the playing name is cleared with it.
    frame();
    EXPECT_EQ(gun->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(gun->getPlayingAnimation(), "");
}

}  // namespace

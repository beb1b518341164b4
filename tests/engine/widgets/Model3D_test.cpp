/*
 * Checks models and their animations loaded from small fixture files. The tests go from loading,
 * through size, texture and attach points, to an Animate3D action that plays a clip on a model in
 * the scene. Expected positions are worked out from the centre of the model's content size, and
 * expected times from frames stepped by the stage fixture.
 */
#include "engine/scene/Model3D.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Animate3D.h"
#include "engine/scene/Animation3D.h"
#include "tests/engine/widgets/WidgetsTestSupport.h"

namespace {

using engine::Animate3D;
using engine::Animation3D;
using engine::Model3D;
using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using engine::Vec3;
using widgets_test::fixture;
using widgets_test::LogCapture;

class Model3DTest : public widgets_test::StageTest {};

TEST_F(Model3DTest, OnlyOurModelFilesMakeModels) {
    const char* refused[] = {"none.c3b", "binary.c3b", "wrongversion.c3b", "nosize.c3b", "digits.fnt"};
    for (const char* file : refused) {
        SCOPED_TRACE(file);
        LogCapture log;
        EXPECT_EQ(Model3D::create(fixture(file)), nullptr);
        // The same file is offered to both loaders; each must return null and log its own line,
        // hence two lines per file.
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
    EXPECT_FALSE(gun->setTexture(fixture("none.jpg")));
    // The failed setTexture just before must leave the last good texture in place.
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
    // The node is not fetched again: its position follows the model. A quarter turn about y brings
    // the offset 9.5 to 0, leaving x = 10, and a half turn gives 10 - 9.5 = 0.5.
    EXPECT_NEAR(muzzle->getPositionX(), 10.0f, 1e-4f);
    EXPECT_NEAR(muzzle->getPositionY(), 8.0f, 1e-4f);
    gun->setRotation3D(Vec3(0, 180, 0));
    EXPECT_NEAR(muzzle->getPositionX(), 0.5f, 1e-4f);
    Node* grip = gun->getAttachNode("grip");  // (−4, −3, 1)
    gun->setRotation3D(Vec3(90, 0, 0));
    // A turn about x leaves x alone: 10 - 4 = 6. The depth 1 turns into a height of -1, so y is 6
    // - 1 = 5.
    EXPECT_NEAR(grip->getPositionX(), 6.0f, 1e-4f);
    EXPECT_NEAR(grip->getPositionY(), 6.0f - 1.0f, 1e-4f);

    // Flags the renderer reads.
    EXPECT_FALSE(gun->isForce2DQueue());
    gun->setForce2DQueue(true);
    EXPECT_TRUE(gun->isForce2DQueue());
    gun->setCameraMask(2);
    EXPECT_EQ(gun->getCameraMask(), 2);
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
    // An empty name picks the clip called "default", and getName reports the clip found, not the
    // name asked for.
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
    // Double speed halves the action: 0.25 / 2 = 0.125 s.
    EXPECT_FLOAT_EQ(recoil->getDuration(), 0.125f);
    EXPECT_EQ(Animate3D::create(nullptr), nullptr);

    gun->runAction(recoil);
    EXPECT_EQ(gun->getPlayingAnimation(), "default");
    frames(4);
    // The action lasts 7.5 frames of 1/60 s. Animation time runs on the clip's own scale of 0.25
    // s, so four frames reach 0.25 * 4 / 7.5, about 0.133.
    EXPECT_NEAR(gun->getAnimationTime(), 0.25f * 4 / 7.5f, 1e-4f);
    frames(3);
    EXPECT_EQ(gun->getNumberOfRunningActions(), 1u);  // 7 frames < 0.125 s
    frame();
    // The eighth frame passes 0.125 s, which ends the action and clears the name of the playing
    // animation.
    EXPECT_EQ(gun->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(gun->getPlayingAnimation(), "");
}

}  // namespace

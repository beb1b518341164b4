// The gun's 3D models: the play model with its turning parameters and
// recoil, and the showcase model.
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/gui/ozkFormat.h"
#include "PlayTestEnv.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Model3D.h"

namespace playtest {
namespace {

class Gun3DTest : public PlayTest {};

TEST_F(Gun3DTest, PlayModelFromTheCatalogOrTheStartValues) {
    struct Case {
        int gunId;
        const char* file;
        const char* texture;
        float scale;
        engine::Vec2 position;
        float base, factor;
    };
    // Guns 13 and 16: offset (0.5 x 720, -0.6 x 1280) = 360 right of and
    // 768 below the window centre. No such gun: (288, -768).
    const Case cases[] = {
        {16,
         "rhymblast2/Wepon6_shoot.c3b",
         "rhymblast2/Wepon6.jpg",
         14.0f,
         {720.0f, -128.0f},
         -145.0f,
         0.12f},
        {999, "rhymblast2/Wepon01.c3b", "rhymblast2/Wepon01.jpg", 14.0f, {648.0f, -128.0f}, -145.0f, 0.11f},
        {13,
         "rhymblast2/Wepon3_shoot.c3b",
         "rhymblast2/Wepon3.jpg",
         14.0f,
         {720.0f, -128.0f},
         -145.0f,
         0.11f},
    };
    // Building a model also stores its base angle and turning factor in the game data. Gun 999
    // follows gun 16 on purpose of coverage: its 0.11 shows that the start values replace the 0.12
    // left by the gun before. On a 720 x 1280 window the positions come out as 360 + 360 = 720 and
    // 640 - 768 = -128.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gunId);
        engine::RefPtr<engine::Model3D> model(data()->addCurGun3D(c.gunId));
        ASSERT_NE(model.get(), nullptr);
        EXPECT_EQ(model->getFile(), c.file);
        EXPECT_EQ(model->getTextureFile(), c.texture);
        EXPECT_EQ(model->getScale(), c.scale);
        EXPECT_EQ(model->getPosition(), c.position);
        EXPECT_EQ(model->getRotation3D(), engine::Vec3(-30.0f, c.base, 0.0f));
        EXPECT_EQ(model->getName(), "mCurGun3D");
        EXPECT_EQ(data()->getCur3DRotationY(), c.base);
        EXPECT_EQ(data()->getCur3DRotationYSc(), c.factor);
    }
}

// Every catalog gun's play model stands in the lower right on every shape of
// screen, whole and clearly visible, wherever the crosshair turns it.
TEST_F(Gun3DTest, PlayModelsStandWholeOnScreenAtEveryAim) {
    const engine::Size screens[] = {{720, 1280}, {720, 1440}, {720, 1560}, {960, 1280}};
    // With an empty catalog the loops below would check nothing and still pass.
    ASSERT_GT(data()->getGunCount(), 0);
    for (const engine::Size& screen : screens) {
        // The view has to be set before the model is built, because the model's position is
        // derived from the window size.
        gametest::makeView(screen.width, screen.height);
        for (int i = 0; i < data()->getGunCount(); ++i) {
            const int id = data()->getGunByIndex(i)->getGunId();
            SCOPED_TRACE(ozk_formatText("gun %d on ", id) +
                         ozk_formatText("%d", static_cast<int>(screen.width)) +
                         ozk_formatText("x%d", static_cast<int>(screen.height)));
            engine::RefPtr<engine::Model3D> model(data()->addCurGun3D(id));
            ASSERT_NE(model.get(), nullptr);
            const engine::Size card = model->getModelSize();
            // The two edges and the centre give the extreme turns and the neutral one.
            for (float aimX : {0.0f, screen.width * 0.5f, screen.width}) {
                // Both values belong to the model built last, so they are read after addCurGun3D.
                // For gun 13 on a 720 wide screen the angle is -145 + 0.11 x 360 = -105.4 with the
                // aim at the left edge, -145 at the centre and -184.6 at the right edge.
                const float turn = data()->getCur3DRotationY() -
                                   data()->getCur3DRotationYSc() * (aimX - screen.width * 0.5f);
                model->setRotation3D(engine::Vec3(-30.0f, turn, 0.0f));
                // The bounds start inverted, so the first corner replaces all four.
                float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
                for (float cx : {-0.5f, 0.5f}) {
                    for (float cy : {-0.5f, 0.5f}) {
                        // The node's position says little about what is visible: for gun 13 on 720
                        // x 1280 it is (720, -128), below the screen. The corners are therefore
                        // projected with the model's rotation first and then taken to screen
                        // coordinates.
                        const engine::Vec2 p = model->convertToWorldSpace(
                            model->projectPoint(engine::Vec3(cx * card.width, cy * card.height, 0.0f)));
                        minX = std::min(minX, p.x);
                        maxX = std::max(maxX, p.x);
                        minY = std::min(minY, p.y);
                        maxY = std::max(maxY, p.y);
                    }
                }
                EXPECT_GE(minX, 0.0f) << "aim " << aimX;
                EXPECT_LE(maxX, screen.width) << "aim " << aimX;
                EXPECT_GE(minY, 0.0f) << "aim " << aimX;
                EXPECT_LE(maxY, screen.height * 0.5f) << "aim " << aimX;  // the lower part
                // Exact comparison works because the loop list holds the same expression. The
                // minimum size applies to the neutral turn only, and keeps a tiny model from
                // passing the bounds above.
                if (aimX == screen.width * 0.5f) {
                    EXPECT_GE(maxX - minX, 200.0f);
                    EXPECT_GE(maxY - minY, 150.0f);
                }
            }
        }
    }
    // Later tests expect the default view, not the last shape tried here.
    gametest::makeView();
}

TEST_F(Gun3DTest, NoPlayModelOnALowMemoryDevice) {
    java_->setTotalMemoryMb(1024);
    // The reset follows the new memory size, so that the device manager works from 1024 MB and not
    // from an earlier reading.
    DeviceManager::getInstance()->reset();
    EXPECT_EQ(data()->addCurGun3D(13), nullptr);
    writeChart(kSong, {{3000}});
    open();
    EXPECT_EQ(child("mGun3D"), nullptr);
    tap();
    drag(40.0f);  // turning and firing find no model
    // The only row is due at 3000 ms and 60 frames are one second, so no hit can have been counted
    // yet.
    step(60);
    EXPECT_EQ(layer_->getPerfectPlusCount(), 0);
}

TEST_F(Gun3DTest, ShowcaseModel) {
    struct Case {
        int gunId;
        const char* file;
        const char* texture;
    };
    // The showcase files differ from those of the play model while the textures are the same. An
    // unknown gun falls back to a showcase file of its own.
    const Case cases[] = {{13, "rhymblast2/Wepon03.c3b", "rhymblast2/Wepon3.jpg"},
                          {999, "rhymblast2/Wepon01_shou.c3b", "rhymblast2/Wepon01.jpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gunId);
        engine::RefPtr<engine::Model3D> model(data()->addCurGun3DTop(c.gunId));
        ASSERT_NE(model.get(), nullptr);
        EXPECT_EQ(model->getFile(), c.file);
        EXPECT_EQ(model->getTextureFile(), c.texture);
        EXPECT_EQ(model->getScale(), 1.0f);
        EXPECT_EQ(model->getRotation3D(), engine::Vec3(0.0f, 0.0f, 0.0f));
        // The model comes back unscaled, unturned and without a parent, so placing it is left to
        // the caller.
        EXPECT_EQ(model->getParent(), nullptr);
    }
}

// The recoil plays the play model's animation at twice its speed (0.25 s in
// the file, so 0.125 s), once; without a play model built there is none.
TEST_F(Gun3DTest, RecoilPlaysTheModelAnimationOnce) {
    // This model is created directly, not through addCurGun3D, so no play model has been built yet
    // and the recoil request must start nothing.
    engine::RefPtr<engine::Model3D> target(engine::Model3D::create("rhymblast2/Wepon3_shoot.c3b"));
    scene_->addChild(target.get());
    data()->showAnimation3D(target.get());
    EXPECT_EQ(target->getNumberOfRunningActions(), 0u);

    engine::RefPtr<engine::Model3D> model(data()->addCurGun3D(13));
    scene_->addChild(model.get());
    data()->showAnimation3D(model.get());
    // A null model is ignored and leaves the recoil already running untouched.
    data()->showAnimation3D(nullptr);
    EXPECT_EQ(model->getNumberOfRunningActions(), 1u);
    step();
    EXPECT_EQ(model->getPlayingAnimation(), "default");
    // With the step above this makes 8 frames, about 0.133 s, just past the 0.125 s of the recoil.
    // At normal speed it would need 15 frames and still be running.
    step(7);
    EXPECT_EQ(model->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(model->getPlayingAnimation(), "");
}

}  // namespace
}  // namespace playtest

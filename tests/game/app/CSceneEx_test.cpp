/*
 * Checks the scene base class through a subclass that counts its key hooks. Scenes go on and off
 * stage through the shared director, and key strokes are sent through its event dispatcher. The
 * other tests look at the white background layer, which a static switch controls, and at end(),
 * which stops the director's main loop. The director outlives the scenes, so the fixture gives it
 * a screen before each test.
 */
#include <gtest/gtest.h>

#include "AppTestEnv.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/LayerColor.h"

namespace {

using apptest::AppTest;

// Counts what the base routes to its hooks.
class RecordingScene : public CSceneEx {
public:
    static RecordingScene* create() {
        auto* scene = new RecordingScene();
        if (!scene->init()) {
            scene->release();
            return nullptr;
        }
        scene->autorelease();
        return scene;
    }
    void onkeyBack() override { ++backs; }
    void onKeyMenu() override { ++menus; }

    int backs = 0;
    int menus = 0;
};

class CSceneExTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        useScreen(720, 1280);
    }

    // Both halves of a key stroke are sent, so an expected count of 1 also shows that a hook runs
    // once per stroke.
    void pressAndRelease(engine::KeyCode key) {
        director()->getEventDispatcher()->dispatchKey(key, true);
        director()->getEventDispatcher()->dispatchKey(key, false);
    }
};

TEST_F(CSceneExTest, KeysReachTheHooksOnlyWhileOnStage) {
    struct Row {
        engine::KeyCode key;
        int backs, menus;
    };
    const Row rows[] = {
        {engine::KeyCode::BACK, 1, 0},
        {engine::KeyCode::MENU, 0, 1},
        {engine::KeyCode::ENTER, 0, 0},
        {engine::KeyCode::SPACE, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.key));
        // The RefPtr keeps the scene alive after the director drops it, so its counters can still
        // be read off stage.
        engine::RefPtr<RecordingScene> scene(RecordingScene::create());
        pressAndRelease(row.key);  // not on stage yet
        EXPECT_FALSE(scene->getIsActive());
        director()->replaceScene(scene.get());
        step();
        EXPECT_TRUE(scene->getIsActive());
        pressAndRelease(row.key);
        EXPECT_EQ(scene->backs, row.backs);
        EXPECT_EQ(scene->menus, row.menus);

        // Off stage the listener is gone.
        director()->replaceScene(engine::Scene::create());
        step();
        EXPECT_FALSE(scene->getIsActive());
        EXPECT_FALSE(director()->getEventDispatcher()->hasEventListenersForTarget(scene.get()));
        // For BACK this is the third stroke, after one before the stage and one on it, and backs
        // must still be 1.
        pressAndRelease(row.key);
        EXPECT_EQ(scene->backs, row.backs);
        EXPECT_EQ(scene->menus, row.menus);
    }
}

TEST_F(CSceneExTest, BackgroundColourLayer) {
    CSceneEx::setEnableBgColor(true);
    engine::RefPtr<RecordingScene> white(RecordingScene::create());
    engine::LayerColor* layer = white->getBgColorLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), white.get());
    EXPECT_EQ(layer->getLocalZOrder(), -2);
    EXPECT_EQ(layer->getColor4B(), engine::Color4B::WHITE);

    // Recolouring keeps the one layer and its opacity.
    white->setSceneBgColor(engine::Color4B(10, 20, 30, 40));
    EXPECT_EQ(white->getBgColorLayer(), layer);
    EXPECT_EQ(layer->getColor4B(), engine::Color4B(10, 20, 30, 255));
    EXPECT_EQ(white->getChildrenCount(), 1u);

    white->removeBgColor();
    EXPECT_EQ(white->getBgColorLayer(), nullptr);
    EXPECT_EQ(white->getChildrenCount(), 0u);
    // With no layer left, a new one is made and takes the given alpha of 128, unlike the
    // recolouring above, where 40 was ignored.
    white->setSceneBgColor(engine::Color4B(1, 2, 3, 128));
    ASSERT_NE(white->getBgColorLayer(), nullptr);
    EXPECT_EQ(white->getBgColorLayer()->getColor4B(), engine::Color4B(1, 2, 3, 128));

    // The switch is static and counts for scenes created from here on; AppTest::SetUp() turns it
    // on again for the next test.
    CSceneEx::setEnableBgColor(false);
    engine::RefPtr<RecordingScene> plain(RecordingScene::create());
    EXPECT_EQ(plain->getBgColorLayer(), nullptr);
    EXPECT_EQ(plain->getChildrenCount(), 0u);
}

TEST_F(CSceneExTest, EndQuitsTheMainLoop) {
    engine::RefPtr<RecordingScene> scene(RecordingScene::create());
    EXPECT_FALSE(director()->isEnded());
    scene->end();
    EXPECT_TRUE(director()->isEnded());
}

}  // namespace

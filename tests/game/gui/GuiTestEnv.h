// A running 720 × 1280 scene over the packaged resources, with a scratch
// writable directory and settings store, frame stepping at 60 fps, touches
// through the real event dispatcher, and a full-window "floor" below
// everything that counts the touches nobody above it claimed.
#pragma once

#include <string>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/scene/Layer.h"
#include "tests/support/GameTestEnv.h"

namespace guitest {

class GuiTest : public ::testing::Test, protected gametest::Tools {
protected:
    static constexpr float kDt = gametest::kFrame;

    GuiTest() : scratch_("gui") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(gametest::useScratch(scratch_, {gametest::resourcesDir()}));
        engine::Director::getInstance()->reset();
        gametest::makeView();
        scene_ = gametest::runEmptyScene();

        // The floor: drawn first, so asked last; it claims what reaches it.
        engine::Layer* floor = engine::Layer::create();
        scene_->addChild(floor, -1000);
        countTouches(floor, &floorTouches_, /*swallow=*/true);
    }

    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance()->clear();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        gametest::leaveScratch();
    }

    static engine::EventDispatcher* dispatcher() {
        return engine::Director::getInstance()->getEventDispatcher();
    }
    static void touch(engine::TouchKind kind, float x, float y) { Tools::touch(kind, engine::Vec2(x, y)); }
    static void tap(float x, float y) { Tools::tap(engine::Vec2(x, y)); }
    static void step() { gametest::stepFrames(1); }
    static void frames(int n) { gametest::stepFrames(n); }

    gametest::ScratchDir scratch_;
    engine::Scene* scene_ = nullptr;
    int floorTouches_ = 0;
};

}  // namespace guitest

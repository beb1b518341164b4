// A running 720 × 1280 scene with the engine test pictures on the search
// path, and touch helpers in design points.
#pragma once

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/RuntimeFixture.h"

namespace engine {

class ViewsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        FileUtils::getInstance()->setSearchPaths({RB_SOURCE_DIR "/tests/fixtures/"});
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->setSearchPaths({});
    }

    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    static void touch(TouchKind kind, float x, float y) { dispatcher()->dispatchTouch(kind, Vec2(x, y)); }
    // Down at `from`, then `steps` equal moves to `to` with a frame after
    // each, then up at `to` (the host driver's drag).
    void drag(const Vec2& from, const Vec2& to, int steps) {
        touch(TouchKind::BEGAN, from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            const Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
            touch(TouchKind::MOVED, p.x, p.y);
            step();
        }
        touch(TouchKind::ENDED, to.x, to.y);
    }
};

}  // namespace engine

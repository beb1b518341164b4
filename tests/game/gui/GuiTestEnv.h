// A running 720 × 1280 scene over the packaged resources, with a scratch
// writable directory and settings store, frame stepping at 60 fps, touches
// through the real event dispatcher, and a full-window "floor" below
// everything that counts the touches nobody above it claimed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/GLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

namespace guitest {

class GuiTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        char pattern[] = "/tmp/rb_gui_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tmp_ = pattern;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(tmp_);
        files->setSearchPaths({RB_SOURCE_DIR "/Resources"});
        ASSERT_TRUE(engine::SettingsStore::getInstance()->open(tmp_ + "/settings.db"));

        engine::Director* director = engine::Director::getInstance();
        director->reset();
        engine::GLView* view = engine::GLView::createWithFrameSize("test", engine::Size(720, 1280));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::SHOW_ALL);
        director->setOpenGLView(view);
        scene_ = engine::Scene::create();
        director->runWithScene(scene_);
        director->mainLoop(kDt);

        // The floor: drawn first, so asked last; it claims what reaches it.
        engine::Layer* floor = engine::Layer::create();
        scene_->addChild(floor, -1000);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++floorTouches_;
            return true;
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, floor);
    }

    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance()->clear();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::SettingsStore::getInstance()->close();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setSearchPaths({});
        files->setWritablePath("");
        std::error_code ec;
        std::filesystem::remove_all(tmp_, ec);
    }

    static engine::EventDispatcher* dispatcher() {
        return engine::Director::getInstance()->getEventDispatcher();
    }
    static void touch(engine::TouchKind kind, float x, float y) {
        dispatcher()->dispatchTouch(kind, engine::Vec2(x, y));
    }
    static void tap(float x, float y) {
        touch(engine::TouchKind::BEGAN, x, y);
        touch(engine::TouchKind::ENDED, x, y);
    }
    static void step() { engine::Director::getInstance()->mainLoop(kDt); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }

    engine::Scene* scene_ = nullptr;
    int floorTouches_ = 0;
    std::string tmp_;
};

}  // namespace guitest

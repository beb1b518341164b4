// A running 720 × 1280 scene for runtime tests, stepped at 60 fps.
#pragma once

#include <gtest/gtest.h>

#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"

namespace engine {

class RuntimeTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        Director* d = Director::getInstance();
        d->reset();
        View* view = View::createWithFrameSize("test", Size(720, 1280));
        view->setDesignResolutionSize(720, 1280, ResolutionPolicy::SHOW_ALL);
        d->setView(view);
        scene_ = Scene::create();
        d->runWithScene(scene_);
        d->mainLoop(kDt);
        frame_ = 0;
    }
    void TearDown() override { Director::getInstance()->reset(); }

    // Advances one frame; frame_ counts the frames of the test (from 1).
    void step() {
        ++frame_;
        Director::getInstance()->mainLoop(kDt);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }

    Scene* scene_ = nullptr;
    int frame_ = 0;
};

}  // namespace engine

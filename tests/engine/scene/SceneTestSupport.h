// Shared helpers of the scene tests: fixture paths, captured log lines and a
// running scene stepped frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace scene_test {

inline std::string fixture(const std::string& name) {
    return std::string(RB_SOURCE_DIR) + "/tests/fixtures/engine/widgets/" + name;
}

// The content pack's own font (Liberation Sans under the name the game uses).
inline const char* kFontFile = RB_SOURCE_DIR "/Resources/fonts/arial.ttf";

constexpr float kFrame = 1.0f / 60.0f;

// Collects engine log lines while alive.
class LogCapture {
public:
    LogCapture() {
        engine::setLogSink([this](const std::string& line) { lines_.push_back(line); });
    }
    ~LogCapture() { engine::setLogSink(nullptr); }
    const std::vector<std::string>& lines() const { return lines_; }
    size_t count(const std::string& needle) const {
        size_t n = 0;
        for (const auto& l : lines_) n += l.find(needle) != std::string::npos;
        return n;
    }

private:
    std::vector<std::string> lines_;
};

// A running scene; frame() runs one headless main loop.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        director_ = engine::Director::getInstance();
        director_->reset();
        scene_ = engine::Scene::create();
        director_->runWithScene(scene_);
        frame();
        ASSERT_TRUE(scene_->isRunning());
    }
    void TearDown() override { director_->reset(); }

    void frame() { director_->mainLoop(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    engine::Director* director_ = nullptr;
    engine::Scene* scene_ = nullptr;
};

}  // namespace scene_test

// A small running scene drawn off-screen, with pictures made on the fly in a
// temporary folder (searched first, then the packaged Resources for fonts).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Color4B.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TrueTypeFont.h"

namespace engine {

// Solid pictures and pictures split into coloured parts.
inline Image solidImage(int w, int h, Color4B c) {
    Image img;
    img.width = w;
    img.height = h;
    // Four bytes per pixel in r, g, b, a order, so a 40 × 20 picture takes 3200 bytes.
    img.rgba.resize(static_cast<size_t>(w * h * 4));
    for (int i = 0; i < w * h; ++i) {
        img.rgba[static_cast<size_t>(i * 4)] = c.r;
        img.rgba[static_cast<size_t>(i * 4 + 1)] = c.g;
        img.rgba[static_cast<size_t>(i * 4 + 2)] = c.b;
        img.rgba[static_cast<size_t>(i * 4 + 3)] = c.a;
    }
    return img;
}

// Works in picture coordinates, y down from the top row, and the far edges are left out: x from 20
// to 40 paints columns 20 to 39. Nothing is clipped, so the rectangle must lie inside the picture.
inline void fillRect(Image* img, int x0, int y0, int x1, int y1, Color4B c) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const size_t i =
                (static_cast<size_t>(y) * static_cast<size_t>(img->width) + static_cast<size_t>(x)) * 4;
            img->rgba[i] = c.r;
            img->rgba[i + 1] = c.g;
            img->rgba[i + 2] = c.b;
            img->rgba[i + 3] = c.a;
        }
    }
}

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBackground{0, 0, 64, 255};

// Compares the channel that differs most, and leaves alpha out: a wrong alpha alone passes.
inline ::testing::AssertionResult colorNear(const Color4B& got, const Color4B& want, int tolerance = 6) {
    const int d = std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "), want (" << int(want.r)
           << "," << int(want.g) << "," << int(want.b) << ")";
}

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kSize = 200;  // design points = screenshot pixels
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        char templ[] = "/tmp/rb_render_XXXXXX";
        // mkdtemp writes the real name over the X's, so the template has to be a writable array
        // and not a string literal.
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        FileUtils* files = FileUtils::getInstance();
        files->setSearchPaths({dir_, RB_SOURCE_DIR "/Resources"});
        files->setWritablePath(dir_ + "/data");
        // The sink holds `this`, so TearDown has to take it out before the fixture is destroyed.
        setLogSink([this](const std::string& line) { logged_.push_back(line); });

        Director* d = Director::getInstance();
        // The Director is shared by the whole process, so whatever an earlier test left in it is
        // dropped first.
        d->reset();
        View* view = View::createWithFrameSize("test", Size(kSize, kSize));
        view->setDesignResolutionSize(kSize, kSize, ResolutionPolicy::SHOW_ALL);
        d->setView(view);
        scene_ = Scene::create();
        d->runWithScene(scene_);
        d->mainLoop(kDt);

        std::string error;
        renderer_ = OffscreenRenderer::create(Size(kSize, kSize), &error);
        ASSERT_TRUE(renderer_) << error;
    }

    void TearDown() override {
        // The renderer goes first, while the scene and the textures it has drawn are still there.
        renderer_.reset();
        Director::getInstance()->reset();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        TrueTypeFont::purgeCache();
        FileUtils::getInstance()->clearDataCrypto();
        setLogSink(nullptr);
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // Writes a picture into the temporary folder and returns its name.
    std::string picture(const std::string& name, const Image& img) {
        std::string error;
        // An EXPECT, because gtest's ASSERT macros can't be used in a function that returns a
        // value.
        EXPECT_TRUE(ImageCodec::writePng(img, dir_ + "/" + name, &error)) << error;
        return name;
    }

    // Time moves only here and in SetUp; draw() doesn't run the main loop.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(kDt);
    }

    // Renders the scene as it stands, without a main loop, so a test can change a node and draw
    // again with no time passing in between.
    Image draw() {
        renderer_->render(scene_);
        Image img;
        EXPECT_TRUE(renderer_->capture(&img));
        return img;
    }

    // The pixel under a design point (origin bottom-left, y up).
    static Color4B at(const Image& img, float x, float y) {
        // Fractions are cut off, then y is flipped: in a 200-pixel picture y = 0 is row 199, and y
        // = 152.5 is row 47.
        return img.pixel(static_cast<int>(x), img.height - 1 - static_cast<int>(y));
    }

    std::string dir_;
    Scene* scene_ = nullptr;
    std::unique_ptr<OffscreenRenderer> renderer_;
    // Lines logged since SetUp; a test that counts them clears the list first.
    std::vector<std::string> logged_;
};

}  // namespace engine

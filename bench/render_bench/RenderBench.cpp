// One frame of a play-like screen drawn off-screen with SDL's software
// renderer at 720 × 1280: a full-screen background, about 100 falling block
// sprites (a fifth of them long, with a stretched nine-slice piece), the
// judgement line, score and combo labels (TrueType and bitmap font), the
// progress bar, two particle emitters and the turned 3D gun card. Each
// iteration is one Director main loop (actions, particles, then the render).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/actions/MoveBy.h"
#include "engine/actions/Place.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/assets/FileUtils.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Model3D.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kW = 720.0f;
constexpr float kH = 1280.0f;

// Nodes the benchmark touches after the build. The pointers hold no reference of their own, so
// they are for use only until the Director is reset.
struct PlayScreen {
    Scene* scene = nullptr;
    Label* score = nullptr;
    LabelBMFont* combo = nullptr;
    ProgressTimer* progress = nullptr;
};

PlayScreen buildPlayScreen() {
    PlayScreen s;
    Director* d = Director::getInstance();
    d->reset();
    View* view = View::createWithFrameSize("bench", Size(kW, kH));
    view->setDesignResolutionSize(kW, kH, ResolutionPolicy::SHOW_ALL);
    d->setView(view);
    s.scene = Scene::create();
    d->runWithScene(s.scene);
    d->mainLoop(kDt);

    Sprite* bg = Sprite::create("rhymblast2/wf1_bg_1_1.jpg");
    bg->setPosition(kW / 2, kH / 2);
    // Each axis is scaled on its own to fill 720 × 1280 whatever the picture's size: a 360 × 320
    // picture gets 2 and 4.
    bg->setScale(kW / bg->getContentSize().width, kH / bg->getContentSize().height);
    s.scene->addChild(bg, -1);

    Node* blocks = Node::create();
    s.scene->addChild(blocks);
    // Twenty rows of five: block 7 takes picture 2 and stands at x = 90 + 2 × 135 = 360, y = 200 +
    // 1 × 60 = 260. The last row starts at y = 1340, above the 1280-high screen.
    for (int i = 0; i < 100; ++i) {
        const std::string skin = "rhymblast2/wf0_pic_" + std::to_string(1 + i % 3) + ".png";
        Sprite* block = Sprite::create(skin);
        const float x = 90.0f + static_cast<float>(i % 5) * 135.0f;
        const float y = 200.0f + static_cast<float>(i / 5) * 60.0f;
        block->setPosition(x, y);
        // The middle column, 20 blocks of the 100.
        if (i % 5 == 2) {
            // A long block: a stretch piece below its head.
            Scale9Sprite* body = Scale9Sprite::create("rhymblast2/wf0_pic_4.png");
            // One unit of border on each side stays as it is; the rest stretches to the height of
            // 240 while the width stays the picture's own.
            body->setInsets(1, 1, 1, 1);
            body->setContentSize(Size(body->getOriginalSize().width, 240));
            body->setAnchorPoint(Vec2(0.5f, 0));
            body->setPosition(block->getContentSize().width / 2, block->getContentSize().height / 2 + 15);
            block->addChild(body, -1);
        }
        // Each round falls 600 units in 2 s, 5 units per frame at 60 frames a second, then Place
        // returns the block to its own start. An absolute position keeps rounding errors from
        // adding up over many rounds.
        block->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(2.0f, Vec2(0, -600)), Place::create(Vec2(x, y)))));
        blocks->addChild(block);
    }

    Sprite* line = Sprite::create("game/game_fgxian.png");
    line->setPosition(kW / 2, 260);
    s.scene->addChild(line, 5);

    s.score = Label::createWithTTF("0", "fonts/arial.ttf", 40);
    s.score->setPosition(kW / 2, kH - 120);
    s.scene->addChild(s.score, 10);
    Label* title = Label::createWithTTF("Song of the night", "fonts/arial.ttf", 28);
    title->setPosition(kW / 2, kH - 60);
    s.scene->addChild(title, 10);
    s.combo = LabelBMFont::create("x0", "game/wffs_t_3.fnt");
    s.combo->setPosition(kW / 2, kH / 2);
    s.scene->addChild(s.combo, 10);

    Sprite* barBack = Sprite::create("home/sy_bg_8.png");
    barBack->setPosition(kW / 2, kH - 20);
    s.scene->addChild(barBack, 10);
    s.progress = ProgressTimer::create(Sprite::create("home/sy_bg_8.png"));
    s.progress->setType(ProgressTimer::Type::BAR);
    // Midpoint on the left edge and change along x only: the bar grows from left to right.
    s.progress->setMidpoint(Vec2(0, 0.5f));
    s.progress->setBarChangeRate(Vec2(1, 0));
    s.progress->setPosition(kW / 2, kH - 20);
    s.scene->addChild(s.progress, 11);

    for (int i = 0; i < 2; ++i) {
        ParticleSystem* sparks = ParticleSystem::create("rhymblast2/wf0_kuai_1_1.plist");
        // Without an end, the emitters keep the particle load up however many iterations run.
        sparks->setDuration(ParticleSystem::DURATION_INFINITY);
        sparks->resetSystem();
        sparks->setPosition(200.0f + 320.0f * static_cast<float>(i), 260);
        s.scene->addChild(sparks, 20);
    }

    Model3D* gun = Model3D::create("rhymblast2/Wepon01.c3b");
    gun->setScale(14.0f);
    // Comes to x = 648, y = 172, near the lower right corner.
    gun->setPosition(kW / 2 + 288, kH / 2 - 768 + 300);
    gun->setRotation3D(Vec3(-30, -145, 0));
    s.scene->addChild(gun, 30);

    for (int i = 0; i < 60; ++i) d->mainLoop(kDt);  // particles alive, actions running
    return s;
}

void BM_RenderPlayFrame(benchmark::State& state) {
    char templ[] = "/tmp/rb_render_bench_XXXXXX";
    if (!mkdtemp(templ)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    // Set before the screen is built, as the pictures, fonts and models are named by paths
    // relative to Resources.
    FileUtils::getInstance()->setSearchPaths({RB_SOURCE_DIR "/Resources"});
    FileUtils::getInstance()->setWritablePath(std::string(templ) + "/");
    PlayScreen screen = buildPlayScreen();
    std::string error;
    std::unique_ptr<OffscreenRenderer> renderer = OffscreenRenderer::create(Size(kW, kH), &error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    Director* d = Director::getInstance();
    // The Director gets a plain pointer while renderer keeps ownership, so it is taken back after
    // the loop, before the renderer is destroyed.
    d->setRenderer(renderer.get());
    d->mainLoop(kDt);  // every picture decoded once

    long frame = 0;
    for (auto _ : state) {
        // Text and bar change on every tenth frame only. At frame 120 the score becomes 16440, the
        // combo x12 and the bar 20 percent.
        if (frame % 10 == 0) {
            screen.score->setString(std::to_string(frame * 137));
            screen.combo->setString("x" + std::to_string(frame / 10));
            screen.progress->setPercentage(static_cast<float>(frame % 100));
        }
        d->mainLoop(kDt);
        ++frame;
    }
    // Read while the renderer still exists, since stats may refer to data inside it.
    const SdlRenderer::Stats& stats = renderer->getSdlRenderer().getStats();
    state.counters["nodes"] = static_cast<double>(stats.nodes);
    state.counters["copies"] = static_cast<double>(stats.copies);
    state.counters["turned"] = static_cast<double>(stats.geometry);
    d->setRenderer(nullptr);
    d->reset();
    renderer.reset();
    std::system(("rm -rf '" + std::string(templ) + "'").c_str());
}

BENCHMARK(BM_RenderPlayFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// One headless frame of a busy scene: Director::mainLoop(1/60) over a tree of
// nodes of which some run endless actions (moves, turns, fades).
#include <benchmark/benchmark.h>

#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;

// A scene of `nodeCount` nodes: groups of 50 sprites under plain nodes.
// `actionCount` of the sprites run one endless action each.
void buildScene(int nodeCount, int actionCount) {
    Director* d = Director::getInstance();
    d->reset();
    View* view = View::createWithFrameSize("bench", Size(720, 1280));
    view->setDesignResolutionSize(720, 1280, ResolutionPolicy::SHOW_ALL);
    d->setView(view);
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    d->mainLoop(kDt);

    int made = 0;
    int actions = 0;
    while (made < nodeCount) {
        Node* group = Node::create();
        scene->addChild(group);
        ++made;
        for (int i = 0; i < 49 && made < nodeCount; ++i, ++made) {
            Sprite* sprite = Sprite::create();
            sprite->setContentSize(Size(40, 40));
            sprite->setPosition(static_cast<float>(i * 14), static_cast<float>(made % 1280));
            group->addChild(sprite, i % 3);
            if (actions >= actionCount) continue;
            switch (actions % 4) {
                case 0:
                case 1:
                    sprite->runAction(RepeatForever::create(Sequence::create(
                        MoveBy::create(1.0f, Vec2(0, -300)), MoveBy::create(1.0f, Vec2(0, 300)))));
                    break;
                case 2:
                    sprite->runAction(RepeatForever::create(RotateBy::create(0.5f, 90)));
                    break;
                default:
                    sprite->runAction(RepeatForever::create(
                        Sequence::create(FadeTo::create(0.3f, 0), FadeTo::create(0.3f, 255))));
                    break;
            }
            ++actions;
        }
    }
    // Settle: the pool drained, every action past its first frame.
    for (int i = 0; i < 10; ++i) d->mainLoop(kDt);
}

void BM_SceneFrame(benchmark::State& state) {
    buildScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Director* d = Director::getInstance();
    for (auto _ : state) {
        d->mainLoop(kDt);
    }
    state.SetItemsProcessed(state.iterations());
    Director::getInstance()->reset();
}

// The scene of the figure, then the growth: 1k, 10k and 100k nodes, half of
// them with an action.
BENCHMARK(BM_SceneFrame)
    ->Args({2000, 1000})
    ->Args({1000, 500})
    ->Args({10000, 5000})
    ->Args({100000, 50000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

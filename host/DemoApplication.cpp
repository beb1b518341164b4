/*
 * Builds one scene at launch and hands it to the Director: a background, three turning blocks and
 * a button that answers touches. Its nodes carry names so that they can be looked up from outside,
 * and the blocks share one name and differ by tag. The button's touch listener claims a touch only
 * when it begins inside the button, then logs and plays a short squeeze when that touch ends.
 * Going to the background stops the Director's animation and coming back starts it again.
 */
#include "host/DemoApplication.h"

#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace host {

bool DemoApplication::applicationDidFinishLaunching() {
    auto* director = engine::Director::getInstance();
    director->setAnimationInterval(1.0 / 60.0);
    const engine::Size win = director->getWinSize();

    auto* scene = engine::Scene::create();
    scene->setName("demoScene");
    auto* background = engine::LayerColor::create(engine::Color4B(24, 28, 48, 255), win.width, win.height);
    background->setName("demoBackground");
    scene->addChild(background, -1);

    // The colour and place follow from i: block 0 is (80, 160, 220) at a quarter of the width,
    // block 2 is (200, 160, 120) at three quarters.
    for (int i = 0; i < 3; ++i) {
        auto* block = engine::LayerColor::create(engine::Color4B(80 + 60 * i, 160, 220 - 50 * i, 255), 60, 60);
        block->setName("demoBlock");
        block->setTag(i);
        // With the anchor in use and set to the middle, the position below means the block's
        // centre.
        block->setIgnoreAnchorPointForPosition(false);
        block->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        block->setPosition(win.width * (0.25f + 0.25f * static_cast<float>(i)), win.height * 0.7f);
        block->runAction(engine::RepeatForever::create(engine::RotateBy::create(2.0f, 360.0f)));
        scene->addChild(block);
    }

    auto* button = engine::LayerColor::create(engine::Color4B(240, 180, 40, 255), 240, 80);
    button->setName("demoButton");
    button->setIgnoreAnchorPointForPosition(false);
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(win.width / 2, win.height * 0.3f);
    scene->addChild(button, 1);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [button](engine::Touch* touch, engine::Event*) {
        // The touch is moved into the button's own space, so the test still holds while the button
        // is scaled. Points on the edge count as inside.
        const engine::Vec2 p = button->convertToNodeSpace(touch->getLocation());
        const engine::Size& s = button->getContentSize();
        return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
    };
    // No position is tested here, so a touch that began on the button counts as a tap wherever it
    // is lifted.
    listener->onTouchEnded = [button](engine::Touch*, engine::Event*) {
        engine::log("demo button tapped");
        // Both scales are absolute, so the squeeze ends at full size however often it is played.
        button->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.95f),
                                                   engine::ScaleTo::create(0.1f, 1.0f)));
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, button);

    director->runWithScene(scene);
    return true;
}

void DemoApplication::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void DemoApplication::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }

}  // namespace host

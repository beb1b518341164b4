#include "Classes/menus/ShowcaseTouchArea.h"

#include "Classes/gui/ozkHelpers.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Scale9Sprite.h"

namespace {

bool isShown(const engine::Node* node) {
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

}  // namespace

engine::Scale9Sprite* ShowcaseTouchArea::create(const engine::Size& size, const engine::Vec2& centre,
                                                const Handlers& handlers) {
    engine::Scale9Sprite* area = ozk_CreateFrameOrFile<engine::Scale9Sprite>("mask9.png");
    if (area == nullptr) return nullptr;
    area->setInsets(2.0f, 2.0f, 2.0f, 2.0f);
    area->setContentSize(size);
    area->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    area->setPosition(centre);
    area->setOpacity(0);
    area->setName(kName);

    // The area owns the listener: its handlers never outlive it.
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [area, handlers](engine::Touch* touch, engine::Event*) {
        if (!isShown(area)) return false;
        const engine::Vec2 local = area->convertToNodeSpace(touch->getLocation());
        const engine::Size& s = area->getContentSize();
        if (!engine::Rect(0.0f, 0.0f, s.width, s.height).containsPoint(local)) return false;
        if (handlers.began) handlers.began();
        return true;
    };
    listener->onTouchMoved = [handlers](engine::Touch* touch, engine::Event*) {
        if (handlers.moved) handlers.moved(touch->getDelta().x);
    };
    listener->onTouchEnded = [handlers](engine::Touch*, engine::Event*) {
        if (handlers.ended) handlers.ended();
    };
    listener->onTouchCancelled = listener->onTouchEnded;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  area);
    return area;
}

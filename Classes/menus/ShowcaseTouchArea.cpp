/*
 * Builds an unseen rectangle that turns a finger's touch into three optional callbacks: began,
 * moved and ended. The caller first prepares the handlers, for example the spinning set, then
 * creates the area and adds the result to its own node. A drag sets the shared flag, feeds scaled
 * horizontal steps to the turn function, and clears the flag when it ends.
 */
#include "Classes/menus/ShowcaseTouchArea.h"

#include "Classes/gui/ozkHelpers.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Scale9Sprite.h"

engine::Scale9Sprite* ShowcaseTouchArea::create(const engine::Size& size, const engine::Vec2& centre,
                                                const Handlers& handlers) {
    engine::Scale9Sprite* area = ozk_CreateFrameOrFile<engine::Scale9Sprite>("mask9.png");
    if (area == nullptr) return nullptr;
    area->setInsets(2.0f, 2.0f, 2.0f, 2.0f);
    area->setContentSize(size);
    area->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    area->setPosition(centre);
    // Transparency hides the picture while the node still counts as visible; hiding the node
    // itself would make the touch test below refuse every touch.
    area->setOpacity(0);
    area->setName(kName);

    // The area owns the listener: its handlers never outlive it.
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [area, handlers](engine::Touch* touch, engine::Event*) {
        if (!ozk_IsVisibleUpToRoot(area) || !ozk_ContainsWorldPoint(area, touch->getLocation())) return false;
        // Without a handler the touch is still claimed, so a locked item blocks what lies beneath.
        if (handlers.began) handlers.began();
        return true;
    };
    listener->onTouchMoved = [handlers](engine::Touch* touch, engine::Event*) {
        if (handlers.moved) handlers.moved(touch->getDelta().x);
    };
    listener->onTouchEnded = [handlers](engine::Touch*, engine::Event*) {
        if (handlers.ended) handlers.ended();
    };
    // Copies the handler, so it must follow the assignment of onTouchEnded; a cancelled drag then
    // also releases the model.
    listener->onTouchCancelled = listener->onTouchEnded;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  area);
    return area;
}

engine::Scale9Sprite* ShowcaseTouchArea::createBelow(const engine::Vec2& itemAt, float height,
                                                     const Handlers& handlers) {
    return create(engine::Size(ozk_WinSize().width, height), itemAt - engine::Vec2(0.0f, 15.0f), handlers);
}

ShowcaseTouchArea::Handlers ShowcaseTouchArea::spinning(bool& dragging, float degreesPerPoint,
                                                        const std::function<void(float degrees)>& turn) {
    Handlers handlers;
    handlers.began = [&dragging] { dragging = true; };
    handlers.moved = [turn, degreesPerPoint](float dx) {
        // At 0.2 degrees per point, a move of -50 points turns the model by -10 degrees.
        if (turn) turn(dx * degreesPerPoint);
    };
    handlers.ended = [&dragging] { dragging = false; };
    return handlers;
}

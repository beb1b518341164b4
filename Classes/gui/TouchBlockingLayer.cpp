#include "Classes/gui/TouchBlockingLayer.h"

#include "Classes/gui/ozkHelpers.h"
#include "engine/base/Timing.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Scale9Sprite.h"

namespace {

const char* const kTickKey = "TouchBlockingLayer.tick";

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

}  // namespace

bool TouchBlockingLayer::initWithMask(uint8_t maskOpacity, const std::string& maskName) {
    if (!Layer::init()) return false;
    if (engine::Scale9Sprite* mask = ozk_CreateWindowMask(maskOpacity)) addChild(mask, -1, maskName);
    listener_.reset(ozk_SwallowAllTouches(this));
    return true;
}

void TouchBlockingLayer::onEnter() {
    Layer::onEnter();
    if (!listener_->isRegistered())
        dispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    schedule([this](float dt) { tick(dt); }, kTickSeconds, kTickKey);
}

void TouchBlockingLayer::onExit() {
    unschedule(kTickKey);
    dispatcher()->removeEventListener(listener_.get());
    Layer::onExit();
}

void TouchBlockingLayer::tick(float dt) {
    onTick();
    // The remaining time is the time-out less a sum of tick lengths, which
    // may round a little above zero when the time is in fact used up.
    if (remaining_ > engine::kTimeTolerance) {
        remaining_ -= dt;
        return;
    }
    engine::RefPtr<TouchBlockingLayer> keep(this);
    unschedule(kTickKey);
    timeOut();
}

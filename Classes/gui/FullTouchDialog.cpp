#include "Classes/gui/FullTouchDialog.h"

#include "Classes/gui/ozkHelpers.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Scale9Sprite.h"

namespace {

const char* const kTickKey = "FullTouchDialog.tick";
// The remaining time is a sum of tick lengths; rounding must not cost a tick.
constexpr float kTimeEpsilon = 1e-4f;

}  // namespace

FullTouchDialog* FullTouchDialog::create() {
    auto* dialog = new FullTouchDialog();
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool FullTouchDialog::init() {
    if (!Layer::init()) return false;
    if (engine::Scale9Sprite* mask = ozk_CreateWindowMask(0)) addChild(mask, -1, "bg");

    // Claims and swallows every touch: nothing below can be touched.
    listener_ = ozk_SwallowAllTouches(this);
    return true;
}

void FullTouchDialog::onEnter() {
    Layer::onEnter();
    if (!listener_->isRegistered()) {
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener_.get(), this);
    }
    schedule([this](float dt) { tick(dt); }, kTickSeconds, kTickKey);
}

void FullTouchDialog::onExit() {
    unschedule(kTickKey);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
    Layer::onExit();
}

void FullTouchDialog::tick(float dt) {
    if (remaining_ > kTimeEpsilon) {
        remaining_ -= dt;
        return;
    }
    engine::RefPtr<FullTouchDialog> keep(this);
    unschedule(kTickKey);
    if (timeoutCallback_) {
        TimeoutCallback callback = timeoutCallback_;
        callback(this);  // the owner removes the layer
    } else {
        removeFromParent();
    }
}

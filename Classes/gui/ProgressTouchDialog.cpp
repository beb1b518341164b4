#include "Classes/gui/ProgressTouchDialog.h"

#include "Classes/gui/ozkHelpers.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

namespace {

const char* const kTickKey = "ProgressTouchDialog.tick";
// The remaining time is a sum of tick lengths; rounding must not cost a tick.
constexpr float kTimeEpsilon = 1e-4f;

}  // namespace

ProgressTouchDialog* ProgressTouchDialog::create() {
    auto* dialog = new ProgressTouchDialog();
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool ProgressTouchDialog::init() {
    if (!Layer::init()) return false;
    if (engine::Scale9Sprite* mask = ozk_CreateWindowMask(kMaskOpacity)) addChild(mask, -1);

    spinner_ = ozk_CreateSprite("circle_progress.png");
    spinner_->setPosition(perVec(0.5f, 0.5f));
    addChild(spinner_);

    // Claims and swallows every touch: nothing below can be touched.
    listener_ = ozk_SwallowAllTouches(this);
    return true;
}

void ProgressTouchDialog::onEnter() {
    Layer::onEnter();
    // Back on the stage after leaving it: block touches again.
    if (!listener_->isRegistered()) {
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener_.get(), this);
    }
    remaining_ = static_cast<float>(timeoutSeconds_);
    schedule([this](float dt) { tick(dt); }, kTickSeconds, kTickKey);
}

void ProgressTouchDialog::onExit() {
    unschedule(kTickKey);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
    Layer::onExit();
}

void ProgressTouchDialog::tick(float dt) {
    spinner_->setRotation(spinner_->getRotation() + kSpinDegreesPerTick);
    if (remaining_ > kTimeEpsilon) {
        remaining_ -= dt;
        return;
    }
    engine::RefPtr<ProgressTouchDialog> keep(this);
    unschedule(kTickKey);
    if (timeoutCallback_) {
        TimeoutCallback callback = timeoutCallback_;
        callback(this);
    }
    removeFromParent();
}

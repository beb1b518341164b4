#include "Classes/menus/Switcher.h"

#include "Classes/gui/ozkHelpers.h"
#include "Classes/menus/SettingItem.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"

Switcher* Switcher::create(SWITCHER_STATUS status) {
    return engine::Factory::create<Switcher>([&](Switcher& s) {
        s.status_ = status;
        return s.init();
    });
}

bool Switcher::init() {
    if (!Sprite::init()) return false;
    return ozk_SetPicture(this, status_ == SWITCHER_ON ? kOnPicture : kOffPicture);
}

void Switcher::setStatus(SWITCHER_STATUS status) {
    status_ = status;
    ozk_SetPicture(this, status_ == SWITCHER_ON ? kOnPicture : kOffPicture);
}

void Switcher::startSwitch() {
    engine::RefPtr<Switcher> keep(this);
    switching_ = true;
    setStatus(status_ == SWITCHER_ON ? SWITCHER_OFF : SWITCHER_ON);
    if (changedCallback_) {
        ChangedCallback callback = changedCallback_;
        callback(status_ == SWITCHER_ON);
    }
    switching_ = false;
}

void Switcher::onEnter() {
    Sprite::onEnter();
    if (listener_) return;
    listener_.reset(engine::EventListenerTouchOneByOne::create());
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](engine::Touch*, engine::Event*) { movedOut_ = true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener_.get(), this);
}

void Switcher::onExit() {
    if (listener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
        listener_.reset();
    }
    Sprite::onExit();
}

bool Switcher::isInside(const engine::Vec2& world) const {
    const engine::Size& size = getContentSize();
    return engine::Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(world));
}

bool Switcher::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
    if (switching_) return false;
    for (const engine::Node* n = this; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    if (!isInside(touch->getLocation()) || !SettingItem::isInVisibleList(this, touch->getLocation())) {
        return false;
    }
    movedOut_ = false;
    return true;
}

void Switcher::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
    if (!isInside(touch->getLocation())) movedOut_ = true;
}

void Switcher::onTouchEnded(engine::Touch* touch, engine::Event* /*event*/) {
    if (movedOut_ || !isInside(touch->getLocation())) return;
    startSwitch();
}

/*
 * Recognises a tap with a listener that lives from onEnter to onExit. onTouchBegan decides whether
 * to claim the touch, later moves or a cancel can only spoil it through movedOut_, and
 * onTouchEnded calls the subclass's onTap if it is unspoilt.
 */
#include "Classes/gui/TapSprite.h"

#include "Classes/gui/ozkHelpers.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"

TapSprite::TapSprite(bool swallowTouches) : swallowTouches_(swallowTouches) {}

TapSprite::~TapSprite() = default;

void TapSprite::onEnter() {
    Sprite::onEnter();
    // A repeated entry without an exit keeps the existing listener, so one tap is not handled
    // twice.
    if (listener_) return;
    listener_.reset(engine::EventListenerTouchOneByOne::create());
    listener_->setSwallowTouches(swallowTouches_);
    listener_->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](engine::Touch* t, engine::Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](engine::Touch* t, engine::Event*) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](engine::Touch*, engine::Event*) { movedOut_ = true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener_.get(), this);
}

void TapSprite::onExit() {
    if (listener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
        listener_.reset();
    }
    Sprite::onExit();
}

bool TapSprite::onTouchBegan(engine::Touch* touch) {
    const engine::Vec2 at = touch->getLocation();
    // The subclass's canTakeTap is asked first, so a refusal skips the geometry checks.
    if (!canTakeTap() || !ozk_IsVisibleUpToRoot(this) || !ozk_ContainsWorldPoint(this, at) ||
        !ozk_IsInVisibleList(this, at)) {
        return false;
    }
    touchStart_ = at;
    movedOut_ = false;
    return true;
}

void TapSprite::onTouchMoved(engine::Touch* touch) {
    const engine::Vec2 at = touch->getLocation();
    // The flag is only ever set here, so returning to the sprite does not restore the tap.
    if (!ozk_ContainsWorldPoint(this, at) || tapMovedTooFar(touchStart_, at)) movedOut_ = true;
}

void TapSprite::onTouchEnded(engine::Touch* touch) {
    if (movedOut_ || !ozk_ContainsWorldPoint(this, touch->getLocation())) return;
    // onTap may remove the sprite; this reference holds it until the call returns.
    engine::RefPtr<TapSprite> keep(this);
    onTap();
}

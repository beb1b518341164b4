/*
 * Turns raw touches into button clicks. The factories load a picture and finish in setUp, and
 * onEnter registers a listener that forwards to the four touch handlers until onExit drops it. A
 * claimed touch sets pressed_ and clears movedOut_; once movedOut_ is set, that touch can no
 * longer click. Release undoes the look through restoreOrigin and reaches the callback through
 * activate, directly or by a timer. For the scale effects pressed_ outlasts the finger until the
 * scale-back ends, which keeps a new press from remembering a half-shrunk scale.
 */
#include "Classes/gui/MySprite.h"

#include <cmath>

#include "Classes/gui/ozkHelpers.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Factory.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"

namespace {

const engine::Color3B kPressedGray(166, 166, 166);
constexpr float kPressedScale = 0.95f;
constexpr float kShrinkSeconds = 0.05f;
constexpr float kScaleBackSeconds = 0.01f;
constexpr float kReleaseFireDelay = 0.01f;
constexpr float kPressFireDelay = 0.05f;
const char* const kActivateKey = "MySprite.activate";

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

}  // namespace

MySprite::MySprite() = default;

// The node's own destructor removes the listener registered for it.
MySprite::~MySprite() = default;

MySprite* MySprite::create(const std::string& file, const Callback& callback, EClickEffect effect) {
    return engine::Factory::create<MySprite>([&](MySprite& s) {
        if (!s.initWithFile(file)) return false;
        s.setUp(callback, effect);
        s.swallowTouch_ = true;
        return true;
    });
}

MySprite* MySprite::createWithSpriteFrameName(const std::string& frameName, const Callback& callback,
                                              EClickEffect effect) {
    return engine::Factory::create<MySprite>([&](MySprite& s) {
        if (!s.initWithSpriteFrameName(frameName)) return false;
        // The file factory gets its touch area from the initWithFile override; this path does not
        // pass through it, so the area is set here, once the frame has given the sprite its size.
        s.touchAreaSize_ = s.getContentSize();
        s.setUp(callback, effect);
        return true;
    });
}

MySprite* MySprite::createEmpty(const engine::Size& size, const Callback& callback, EClickEffect effect) {
    return engine::Factory::create<MySprite>([&](MySprite& s) {
        if (!s.init()) return false;
        s.setContentSize(size);
        s.touchAreaSize_ = size;
        s.setUp(callback, effect);
        return true;
    });
}

bool MySprite::initWithFile(const std::string& file) {
    if (!Sprite::initWithFile(file)) return false;
    touchAreaSize_ = getContentSize();
    return true;
}

void MySprite::setUp(const Callback& callback, EClickEffect effect) {
    setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    callback_ = callback;
    enabled_ = true;
    clickEffect_ = effect;
}

void MySprite::setVisible(bool visible) {
    Sprite::setVisible(visible);
    // Showing the sprite also enables it, so a caller that wants it visible but disabled must call
    // setEnabled(false) after this, not before.
    enabled_ = visible;
}

void MySprite::setIsSwallowTouch(bool swallow) {
    swallowTouch_ = swallow;
    // Off the stage there is no listener to tell; onEnter then hands the stored flag to the one it
    // creates.
    if (listener_) listener_->setSwallowTouches(swallow);
}

void MySprite::setTouchAreaSizeScale(float sx, float sy) {
    const engine::Size& content = getContentSize();
    // Computed from the content size of this moment: a later change of picture or content size
    // does not rescale the area.
    touchAreaSize_ = engine::Size(content.width * sx, content.height * sy);
}

engine::Rect MySprite::getTouchRect() const {
    const engine::Size& content = getContentSize();
    // The origin goes negative when the area is larger than the content: content 100 × 40 scaled
    // by 1.5 gives an area of 150 × 60 starting at (-25, -10), so the extra margin is equal on
    // opposite sides.
    return engine::Rect((content.width - touchAreaSize_.width) / 2.0f,
                        (content.height - touchAreaSize_.height) / 2.0f, touchAreaSize_.width,
                        touchAreaSize_.height);
}

bool MySprite::isVisibleUpToRoot() const {
    for (const engine::Node* n = this; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

void MySprite::activate(float /*dt*/) {
    // Checked when the call runs, not when it was scheduled: a button disabled during the short
    // delay after a release stays silent.
    if (!enabled_ || !callback_) return;
    // The callback may remove this sprite from its parent; the extra reference keeps it alive
    // until the call returns.
    engine::RefPtr<MySprite> keep(this);
    Callback callback = callback_;  // the callback may replace itself
    callback(this);
}

void MySprite::activateForPadGame(float /*dt*/) {
    if (!enabled_ || !padGameCallback_) return;
    engine::RefPtr<MySprite> keep(this);
    Callback callback = padGameCallback_;
    callback(this);
}

void MySprite::restoreOrigin() {
    if (isScaleEffect()) {
        // Nothing to scale back without a press: the remembered scale is
        // that of the press.
        if (!pressed_) return;
        // Stops a shrink that is still running, which would otherwise go on writing the scale
        // against the scale-back.
        stopAllActions();
        // pressed_ is cleared by the last step of the sequence, not here, so onTouchBegan refuses
        // presses until the remembered scale has been reached.
        runAction(engine::Sequence::create(
            engine::ScaleTo::create(kScaleBackSeconds, rememberedScaleX_, rememberedScaleY_),
            engine::CallFunc::create([this] { pressed_ = false; })));
    } else if (clickEffect_ == ClickEffectGray) {
        setColor(engine::Color3B::WHITE);
        pressed_ = false;
    } else {
        pressed_ = false;
    }
}

// The press ends without a click: the look is put back at once.
void MySprite::cancelPress() {
    stopAllActions();
    if (isScaleEffect()) {
        setScale(rememberedScaleX_, rememberedScaleY_);
    } else if (clickEffect_ == ClickEffectGray) {
        setColor(engine::Color3B::WHITE);
    }
    // Makes onTouchMoved and onTouchEnded ignore whatever is left of this touch, apart from the
    // end callback, which runs before the flag is tested.
    movedOut_ = true;
    pressed_ = false;
}

bool MySprite::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
    // The sprite itself counts too: a hidden button never takes a tap, even
    // when enabled again by hand.
    if (!isVisibleUpToRoot() || !enabled_ || !callback_) return false;
    if (callbackActiveTimes_ >= 1 && isOnlyOnceClick_) return false;
    // Refuses a second finger during a press as well as a new tap during the scale-back.
    if (pressed_) return false;

    // Kept in local coordinates, since onTouchMoved measures the drag in the same space.
    pressPoint_ = convertToNodeSpace(touch->getLocation());
    if (!isInside(pressPoint_)) return false;

    // The callbacks below run in the middle of this method and may remove the sprite, while
    // members are still used after them.
    engine::RefPtr<MySprite> keep(this);
    movedOut_ = false;
    pressed_ = true;
    if (touchOnCallback_) {
        TouchPointCallback callback = touchOnCallback_;
        callback(touch->getLocation());
    }

    if (isScaleEffect()) {
        // The shrink is relative to the sprite's own scale: a button at 0.8 shrinks to 0.76 and
        // returns to 0.8 on release.
        rememberedScaleX_ = getScaleX();
        rememberedScaleY_ = getScaleY();
        stopAllActions();
        setScale(1.0f, 1.0f);
        runAction(engine::ScaleTo::create(kShrinkSeconds, kPressedScale * rememberedScaleX_,
                                          kPressedScale * rememberedScaleY_));
    } else if (clickEffect_ == ClickEffectGray) {
        setColor(kPressedGray);
    }

    if (beganCallback_) {
        Callback callback = beganCallback_;
        callback(this);
    }
    // In this mode the press alone fires the callback; onTouchEnded returns before its own
    // activation, so a tap does not fire twice, and the click counter is not raised.
    if (calledBegin_) scheduleOnce([this](float dt) { activate(dt); }, kPressFireDelay, kActivateKey);
    return true;
}

void MySprite::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
    if (movedOut_) return;
    const engine::Vec2 local = convertToNodeSpace(touch->getLocation());
    // Leaving the rectangle is final: the look is restored at once, and sliding back in does not
    // revive the press.
    if (!isInside(local)) {
        movedOut_ = true;
        restoreOrigin();
        return;
    }
    if (swallowTouch_) return;
    // A drag along the list's axis belongs to the list, not to this button.
    const float along = isSwallowVertical_ ? local.y - pressPoint_.y : local.x - pressPoint_.x;
    if (std::fabs(along) > kDragCancelDistance) {
        movedOut_ = true;
        restoreOrigin();
    }
}

void MySprite::onTouchEnded(engine::Touch* touch, engine::Event* /*event*/) {
    engine::RefPtr<MySprite> keep(this);
    // Runs before the movedOut_ test so that it also hears releases that do not count as clicks.
    if (endCallback_) {
        Callback callback = endCallback_;
        callback(this);
    }
    if (movedOut_) return;
    restoreOrigin();
    if (!isInside(convertToNodeSpace(touch->getLocation())) || calledBegin_) return;
    // Counted before the callback runs, so the callback already sees this click in
    // getCallbackActiveTimes, and an only-once button refuses further presses even while the
    // delayed call is pending.
    ++callbackActiveTimes_;
    if (clickEffect_ == ClickEffectGray) {
        activate(0.0f);
    } else {
        scheduleOnce([this](float dt) { activate(dt); }, kReleaseFireDelay, kActivateKey);
    }
}

void MySprite::onTouchCancelled(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    cancelPress();
}

void MySprite::onEnter() {
    Sprite::onEnter();
    // A listener still registered is kept, as a second one would handle each touch twice.
    if (listener_ && listener_->isRegistered()) return;
    listener_.reset(engine::EventListenerTouchOneByOne::create());
    listener_->setSwallowTouches(swallowTouch_);
    listener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

void MySprite::onExit() {
    engine::RefPtr<MySprite> keep(this);
    // This also drops the sequence step that would have cleared pressed_, which is why the flag is
    // still tested further down.
    stopAllActions();
    unscheduleAllCallbacks();
    if (listener_) {
        dispatcher()->removeEventListener(listener_.get());
        listener_.reset();
    }
    // A press or scale-back cut short here would otherwise leave the button
    // shrunk or grey, and refusing every press, when it comes back.
    if (pressed_) cancelPress();
    Sprite::onExit();
}

MySprite* ozk_CreateMySprite(const std::string& name, const MySprite::Callback& callback,
                             EClickEffect effect) {
    if (name.empty()) return nullptr;
    MySprite* sprite = ozk_CreateFrameOrFile<MySprite>(name, callback, effect);
    // The picture's name doubles as the node's name, whichever source supplied the picture.
    if (sprite != nullptr) sprite->setName(name);
    return sprite;
}

// The game's button: a sprite that claims a tap on a rectangle centred on it,
// shows a pressed look while the finger is down, and calls one callback when
// the tap is released inside.
//
// The sprite owns its touch listener (created on entering the stage, removed
// on leaving it), so it works anywhere in the scene graph. A press is claimed
// only while the sprite and all its ancestors are visible, the sprite is
// enabled, a callback is set, the pressed look of the previous tap has
// finished and (with the only-once flag) no click has been counted yet.
//
// Release inside the hit rectangle counts one click and fires the callback:
// at once for the grey effect, 0.01 s later (on the next frame) otherwise.
// A touch that left the rectangle, was cancelled, or (for a non-swallowing
// sprite inside a scrolling list) was dragged more than 10 points along the
// list's axis fires nothing. Leaving the stage drops a pending callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Sprite.h"

namespace engine {
class Event;
class Factory;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

// The pressed look.
enum EClickEffect : int32_t {
    ClickEffectNone = 0,      // nothing
    ClickEffectGray = 1,      // tinted grey (166, 166, 166) while pressed
    ClickEffectScale = 2,     // shrinks to 95 % while pressed
    ClickEffectScaleAlt = 3,  // the same as ClickEffectScale
};

class MySprite : public engine::Sprite {
public:
    using Callback = std::function<void(MySprite*)>;
    using TouchPointCallback = std::function<void(const engine::Vec2&)>;

    // Also reachable as MySprite::ClickEffectScale and so on.
    static constexpr EClickEffect ClickEffectNone = ::ClickEffectNone;
    static constexpr EClickEffect ClickEffectGray = ::ClickEffectGray;
    static constexpr EClickEffect ClickEffectScale = ::ClickEffectScale;
    static constexpr EClickEffect ClickEffectScaleAlt = ::ClickEffectScaleAlt;

    // A drag longer than this (points, along the checked axis) cancels the
    // press of a non-swallowing sprite.
    static constexpr float kDragCancelDistance = 10.0f;

    // Each returns an autoreleased sprite anchored at its centre, enabled,
    // with the callback and the effect, and a touch area of its content
    // size; or null when the picture cannot be loaded.
    static MySprite* create(const std::string& file, const Callback& callback, EClickEffect effect);
    static MySprite* createWithSpriteFrameName(const std::string& frameName, const Callback& callback,
                                               EClickEffect effect);
    // No picture: an invisible hit area of `size` (content size and touch
    // area); callers add their own children.
    static MySprite* createEmpty(const engine::Size& size, const Callback& callback, EClickEffect effect);

    // --- properties ---------------------------------------------------------
    virtual EClickEffect getClickEffect() const { return clickEffect_; }
    virtual void setClickEffect(EClickEffect effect) { clickEffect_ = effect; }
    // A flag for callers; the sprite itself never reads it.
    virtual bool getIsClickFinished() const { return isClickFinished_; }
    virtual void setIsClickFinished(bool finished) { isClickFinished_ = finished; }
    // Width and height of the hit rectangle, centred on the content.
    virtual const engine::Size& getTouchAreaSize() const { return touchAreaSize_; }
    virtual void setTouchAreaSize(const engine::Size& size) { touchAreaSize_ = size; }
    // Free text for callers.
    virtual const std::string& getState() const { return state_; }
    virtual void setState(const std::string& state) { state_ = state; }
    // The drag axis that cancels a non-swallowing press: true vertical
    // (the default), false horizontal.
    virtual bool getIsSwallowVertical() const { return isSwallowVertical_; }
    virtual void setIsSwallowVertical(bool vertical) { isSwallowVertical_ = vertical; }
    // When true, no new press is claimed once a click has been counted.
    virtual bool getIsOnlyOnceClick() const { return isOnlyOnceClick_; }
    virtual void setIsOnlyOnceClick(bool once) { isOnlyOnceClick_ = once; }
    // Release-clicks counted so far.
    virtual int32_t getCallbackActiveTimes() const { return callbackActiveTimes_; }
    virtual void setCallbackActiveTimes(int32_t times) { callbackActiveTimes_ = times; }

    // --- callbacks ----------------------------------------------------------
    void setCallback(const Callback& callback) { callback_ = callback; }
    // Called on every claimed press.
    void setBeganCallback(const Callback& callback) { beganCallback_ = callback; }
    // Called on every release of a claimed touch, inside or not.
    void setEndCallback(const Callback& callback) { endCallback_ = callback; }
    // Called by activateForPadGame.
    void setPadGameCallback(const Callback& callback) { padGameCallback_ = callback; }
    // Called on every claimed press with the touch position in world points.
    void setTouchOnCallback(const TouchPointCallback& callback) { touchOnCallback_ = callback; }

    // --- behaviour ----------------------------------------------------------
    // A disabled sprite claims no touch and activate does nothing.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Shows or hides the sprite and enables or disables it to match.
    void setVisible(bool visible) override;
    // Whether claimed touches are hidden from the listeners after this one;
    // applies at once. Sprites inside scrolling lists pass false.
    void setIsSwallowTouch(bool swallow);
    bool getIsSwallowTouch() const { return swallowTouch_; }
    // Touch area = content size × s (or × sx, × sy).
    void setTouchAreaSizeScale(float s) { setTouchAreaSizeScale(s, s); }
    void setTouchAreaSizeScale(float sx, float sy);
    // Fire the callback 0.05 s after the press instead of on release.
    void setCalledBegin() { calledBegin_ = true; }

    // Calls the callback when enabled and set: what a click finally runs,
    // and how screens simulate a tap.
    void activate(float dt = 0.0f);
    // The same with the game-pad callback.
    void activateForPadGame(float dt = 0.0f);
    // Ends the pressed look: the grey tint at once, the shrink with a 0.01 s
    // scale-back (a new press is refused until it has finished).
    void restoreOrigin();

    // A press is in progress or its pressed look is still being undone.
    bool isPressed() const { return pressed_; }
    // The hit rectangle in the sprite's local coordinates.
    engine::Rect getTouchRect() const;

    bool initWithFile(const std::string& file) override;
    void onEnter() override;
    // Stops its actions and timers (a pending callback is dropped), removes
    // the listener and puts an unfinished pressed look back to normal.
    void onExit() override;

    ~MySprite() override;

protected:
    friend class engine::Factory;
    MySprite();

    // Anchor, callback, enabled, effect: what every factory ends with.
    void setUp(const Callback& callback, EClickEffect effect);

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);

private:
    bool isScaleEffect() const {
        return clickEffect_ == ClickEffectScale || clickEffect_ == ClickEffectScaleAlt;
    }
    bool isVisibleUpToRoot() const;
    bool isInside(const engine::Vec2& local) const { return getTouchRect().containsPoint(local); }
    void cancelPress();

    EClickEffect clickEffect_ = ClickEffectNone;
    bool isClickFinished_ = false;
    engine::Size touchAreaSize_;
    std::string state_;
    bool isSwallowVertical_ = true;
    bool isOnlyOnceClick_ = false;
    int32_t callbackActiveTimes_ = 0;
    bool enabled_ = false;
    bool calledBegin_ = false;
    bool movedOut_ = false;
    bool pressed_ = false;
    float rememberedScaleX_ = 1.0f;
    float rememberedScaleY_ = 1.0f;
    engine::Vec2 pressPoint_;
    bool swallowTouch_ = true;
    Callback callback_;
    Callback beganCallback_;
    Callback endCallback_;
    Callback padGameCallback_;
    TouchPointCallback touchOnCallback_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
};

// The screens' button factory: a sprite of the frame `name` when the frame
// cache has one, else of the image file `name`, named `name`. Null for an
// empty name or a picture that cannot be loaded.
MySprite* ozk_CreateMySprite(const std::string& name, const MySprite::Callback& callback,
                             EClickEffect effect);

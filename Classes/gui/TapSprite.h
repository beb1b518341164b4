// A sprite that takes taps with a touch listener of its own: the common part
// of the controls that are not buttons (the settings switch, the rows of the
// language list). The listener lives while the sprite is on the stage.
//
// A touch is claimed when the sprite and all its ancestors are visible, the
// touch starts on the sprite's content rectangle, inside a scrolling list
// only where the list shows its content, and canTakeTap agrees. A claimed
// touch that slides off the sprite, that tapMovedTooFar rejects, or that is
// cancelled taps nothing; lifted on the sprite otherwise, it runs onTap.
// Whether claimed touches are swallowed is the subclass's choice (a list
// must still scroll under its rows).
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Sprite.h"

namespace engine {
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

class TapSprite : public engine::Sprite {
public:
    // Registers the touch listener (once while on the stage).
    void onEnter() override;
    // Removes it: a sprite off the stage takes no touch.
    void onExit() override;
    ~TapSprite() override;

protected:
    explicit TapSprite(bool swallowTouches);

    // A tap lifted on the sprite. The sprite stays alive until it returns.
    virtual void onTap() = 0;
    // Asked before a touch is claimed.
    virtual bool canTakeTap() const { return true; }
    // Whether a claimed touch that started at `start` and is now at `at`
    // (window points) has become something other than a tap.
    virtual bool tapMovedTooFar(const engine::Vec2& start, const engine::Vec2& at) const {
        (void)start;
        (void)at;
        return false;
    }

private:
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

    bool swallowTouches_;
    bool movedOut_ = false;
    engine::Vec2 touchStart_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
};

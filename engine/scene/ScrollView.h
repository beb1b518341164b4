// A window onto content larger than itself, scrolled with a finger.
//
// Geometry. The view is the rectangle (0, 0, view size) in the scroll view's
// own coordinates; keep the anchor point at (0, 0), so the position places
// the view's lower-left corner. The content lives in the container, a child
// node: add scrolled nodes with getContainer()->addChild(...). The content
// size (setContentSize / getContentSize of the scroll view) is the
// container's size; the view size is separate (setViewSize / getViewSize).
//
// Content offset = the container's position (its lower-left corner in view
// coordinates). Offsets range from minContainerOffset() (view − content × zoom)
// to maxContainerOffset() (0, 0) per axis. Content narrower than the view
// sticks to the left (x = 0); content shorter than the view sticks to the
// top (y = view height − content height). setContentOffset() and changes of
// content or view size keep the offset within those limits; only a finger
// (and the bounce after it) takes it beyond them.
//
// Touch. A one-by-one listener with scene-graph priority, present while the
// view is on stage. It claims a touch that begins inside the view rectangle
// while the view and all its ancestors are visible (one touch at a time) and,
// by default, swallows it, so nodes drawn below the list do not react to it.
// Nodes inside the container are drawn above the view and are asked first;
// buttons there should not swallow. A touch becomes a drag once it has moved
// more than kDragThreshold points along the scrolling axes; only then does
// the content follow the finger (from the point the touch began). While
// bounceable, dragging beyond the limits moves the content at half speed.
//
// Release. The finger's speed over its last 0.1 s starts a deceleration,
// advanced once per frame by the scheduler (5 % slower every 1/60 s); it
// stops when slower than kStopSpeed points per second or, without bounce, at
// a limit. With bounce, content beyond a limit slows quickly and then eases
// back inside in kBounceDuration seconds. A new touch stops any motion.
//
// The delegate (not retained: it must outlive the view or unset itself) is
// told scrollViewDidScroll after every change of the offset and
// scrollViewDidZoom after every change of the zoom scale.
//
// Clipping: isClippingToBounds() (default true) asks the renderer to draw the
// content only inside getViewRect(), the view rectangle in world coordinates.
// Touches are not clipped: a button in the container that is scrolled out of
// the view still claims touches at its place; check getViewRect() where that
// matters.
#pragma once

#include <deque>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class Event;
class EventListenerTouchOneByOne;
class ScrollView;
class Touch;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

class ScrollView : public Node {
public:
    enum class Direction { NONE, HORIZONTAL, VERTICAL, BOTH };

    // Movement (points) after which a touch is a drag.
    static constexpr float kDragThreshold = 10.0f;
    // Speed (points per second) below which a deceleration ends.
    static constexpr float kStopSpeed = 30.0f;
    // Time to ease back inside the limits after a bounce.
    static constexpr float kBounceDuration = 0.2f;
    // Duration of setContentOffset(offset, true).
    static constexpr float kAnimationDuration = 0.15f;

    static ScrollView* create();  // zero view size
    static ScrollView* create(const Size& viewSize);
    bool init() override;
    virtual bool initWithViewSize(const Size& viewSize);

    // --- view ----------------------------------------------------------
    const Size& getViewSize() const { return viewSize_; }
    virtual void setViewSize(const Size& size);
    // The view rectangle in world coordinates.
    Rect getViewRect() const;
    bool isClippingToBounds() const { return clippingToBounds_; }
    void setClippingToBounds(bool clipping) { clippingToBounds_ = clipping; }

    // --- content -------------------------------------------------------
    Node* getContainer() const { return container_.get(); }
    // The container's size; the offset is kept within the new limits.
    void setContentSize(const Size& size) override;

    Vec2 getContentOffset() const;
    // Clamped to the limits. Animated: eases there in kAnimationDuration.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // Eases to the (clamped) offset in `seconds`; it is reached on the frame
    // at which that much time has passed. 0 or less sets it at once.
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    Direction getDirection() const { return direction_; }
    virtual void setDirection(Direction direction) { direction_ = direction; }
    bool isBounceable() const { return bounceable_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }

    // The container's scale. Changing it keeps the content point at the
    // view's centre in place (then the offset is clamped). Values of 0 or
    // less are refused.
    float getZoomScale() const;
    void setZoomScale(float scale);

    ScrollViewDelegate* getDelegate() const { return delegate_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }

    // --- touch ---------------------------------------------------------
    bool isTouchEnabled() const { return touchEnabled_; }
    // Disabling ends the current touch (a drag eases back inside).
    void setTouchEnabled(bool enabled);
    bool isSwallowTouches() const { return swallowTouches_; }
    void setSwallowTouches(bool swallow);

    // A finger is on the view.
    bool isTouching() const { return touchId_ >= 0; }
    // The current touch has become a drag.
    bool isDragging() const { return dragging_; }
    // Decelerating after a release.
    bool isDecelerating() const { return motion_ == Motion::DECELERATING; }
    // Easing towards an offset (setContentOffset animated, or a bounce).
    bool isAnimating() const { return motion_ == Motion::ANIMATING; }
    // Ends any deceleration or animation where the content is now.
    void stopScrolling();

    void onEnter() override;
    // Ends the current touch (a drag eases back inside the limits).
    void onExit() override;
    // Also ends any motion; the offset is put back inside the limits.
    void cleanup() override;

protected:
    friend class Factory;
    ScrollView();
    ~ScrollView() override;

    // Touch handlers; subclasses extend them and call these.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // The id of the touch on the view (−1 when none).
    int getTouchId() const { return touchId_; }

    // Called after every change of the content offset; tells the delegate.
    virtual void contentOffsetChanged();

    // Offset clamped to the limits.
    Vec2 clampOffset(const Vec2& offset) const;
    // Moves the container (no clamping) and reports a change.
    void applyOffset(const Vec2& offset);

private:
    enum class Motion { NONE, DECELERATING, ANIMATING };
    struct Sample {
        double time;
        Vec2 delta;
    };

    bool scrollsX() const { return direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH; }
    bool scrollsY() const { return direction_ == Direction::VERTICAL || direction_ == Direction::BOTH; }
    Vec2 alongAxes(const Vec2& v) const;
    // The movement from one world point to another in this node's space.
    Vec2 localDelta(const Vec2& fromWorld, const Vec2& toWorld) const;
    Vec2 releaseVelocity() const;
    bool isVisibleUpToRoot() const;
    void endTouch(bool fling);
    void dragBy(const Vec2& delta);
    void startMotion(Motion motion);
    void step(float dt);
    void stepDeceleration(float dt);
    void stepAnimation(float dt);
    void relocate();
    void keepInsideLimits();

    Size viewSize_;
    RefPtr<Node> container_;  // a child
    Direction direction_ = Direction::BOTH;
    bool bounceable_ = true;
    bool clippingToBounds_ = true;
    ScrollViewDelegate* delegate_ = nullptr;

    RefPtr<EventListenerTouchOneByOne> listener_;
    bool touchEnabled_ = true;
    bool swallowTouches_ = true;
    int touchId_ = -1;
    bool dragging_ = false;
    std::deque<Sample> samples_;  // finger movement during the drag

    Motion motion_ = Motion::NONE;
    Vec2 velocity_;  // points per second
    Vec2 animFrom_;
    Vec2 animTo_;
    double animDuration_ = 0.0;
    double animElapsed_ = 0.0;
};

}  // namespace engine

/*
 * Scrolls by moving a container node whose position is the content offset. Touch handlers turn
 * finger movement into drags and keep recent samples; endTouch() turns those into a velocity or
 * eases the content back inside its limits. motion_ says whether step(), run by the scheduler,
 * decelerates, animates or unschedules itself. Setters, drags and steps move the container through
 * applyOffset(), which reports real changes to the delegate. Callbacks may start another motion or
 * release the view, so state is settled before they run and the view is held meanwhile.
 */
#include "engine/scene/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Factory.h"
#include "engine/base/Log.h"
#include "engine/base/Timing.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"

namespace engine {
namespace {

// One key for both kinds of motion, so at most one step is scheduled per view.
const char* const kStepKey = "engine.ScrollView.step";

// The finger's speed is measured over this last stretch of the drag.
constexpr double kVelocityWindow = 0.1;
// Speed kept per default frame interval while decelerating, inside and beyond
// the limits.
constexpr float kDecayPerFrame = 0.95f;
constexpr float kOvershootDecayPerFrame = 0.7f;
// Content flung beyond a limit stops at this fraction of the view's extent.
constexpr float kMaxOvershootFraction = 0.25f;
// A drag beyond the limits moves the content by this share of the finger.
constexpr float kOverDragFactor = 0.5f;

float clampTo(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

// One axis of a drag: the part of the move that lands beyond the limits
// counts at kOverDragFactor (or not at all without bounce).
float dragAxis(float current, float delta, float lo, float hi, bool bounce) {
    const float next = current + delta;
    // The range is widened to include the current offset, so content already outside is not
    // snapped back by a small move, yet cannot go further out.
    if (!bounce) return clampTo(next, std::min(current, lo), std::max(current, hi));
    if (delta > 0.0f && next > hi) {
        // Only the part beyond the limit is halved. With hi 0, an offset of −10 and a delta of 30,
        // next is 20, base is 0 and the result is 10. Already at 10, a delta of 20 gives 20. A
        // move back towards the limits skips both branches and counts in full.
        const float base = std::max(current, hi);
        return base + (next - base) * kOverDragFactor;
    }
    if (delta < 0.0f && next < lo) {
        const float base = std::min(current, lo);
        return base + (next - base) * kOverDragFactor;
    }
    return next;
}

EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

}  // namespace

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() {
    if (listener_ && listener_->isRegistered()) dispatcher()->removeEventListener(listener_.get());
}

ScrollView* ScrollView::create() {
    return create(Size::ZERO);
}

ScrollView* ScrollView::create(const Size& viewSize) {
    return Factory::create<ScrollView>([&](ScrollView& v) { return v.initWithViewSize(viewSize); });
}

bool ScrollView::init() {
    return initWithViewSize(Size::ZERO);
}

bool ScrollView::initWithViewSize(const Size& viewSize) {
    if (!Node::init()) return false;
    // The view size and the container must exist before setContentSize(), which resizes the
    // container and clamps its offset against the view.
    viewSize_ = viewSize;
    container_.reset(Node::create());
    addChild(container_.get());
    setContentSize(viewSize);
    return true;
}

// --- view ------------------------------------------------------------------

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    keepInsideLimits();
}

Rect ScrollView::getViewRect() const {
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, viewSize_.width, viewSize_.height));
}

// --- content ---------------------------------------------------------------

void ScrollView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (container_) container_->setContentSize(size);
    keepInsideLimits();
}

Vec2 ScrollView::getContentOffset() const {
    return container_ ? container_->getPosition() : Vec2::ZERO;
}

// For a 100 × 100 view and 300 × 400 content at zoom 1 this is (−200, −300). With content only 40
// high, y is 60 here and in maxContainerOffset(), so the vertical range shrinks to that single
// value.
Vec2 ScrollView::minContainerOffset() const {
    const Size& content = container_ ? container_->getContentSize() : Size::ZERO;
    const float zoom = getZoomScale();
    return Vec2(std::min(0.0f, viewSize_.width - content.width * zoom),
                viewSize_.height - content.height * zoom);
}

Vec2 ScrollView::maxContainerOffset() const {
    const Size& content = container_ ? container_->getContentSize() : Size::ZERO;
    return Vec2(0.0f, std::max(0.0f, viewSize_.height - content.height * getZoomScale()));
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    const Vec2 lo = minContainerOffset();
    const Vec2 hi = maxContainerOffset();
    return Vec2(clampTo(offset.x, lo.x, hi.x), clampTo(offset.y, lo.y, hi.y));
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    stopScrolling();
    applyOffset(clampOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    // Written as a negation so that NaN also takes the immediate path.
    if (!(seconds > 0.0f)) {
        setContentOffset(offset, false);
        return;
    }
    stopScrolling();
    // Starts from wherever the interrupted motion left the content, so there is no jump.
    animFrom_ = getContentOffset();
    animTo_ = clampOffset(offset);
    animDuration_ = seconds;
    animElapsed_ = 0.0;
    startMotion(Motion::ANIMATING);
}

void ScrollView::applyOffset(const Vec2& offset) {
    // An unchanged offset returns without telling the delegate.
    if (!container_ || container_->getPosition() == offset) return;
    // The callback may drop the last outside reference to this view; this one keeps it alive until
    // the method returns.
    RefPtr<Node> keep(this);
    container_->setPosition(offset);
    contentOffsetChanged();
}

void ScrollView::contentOffsetChanged() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::keepInsideLimits() {
    if (dragging_ || motion_ == Motion::DECELERATING) return;  // they end inside
    if (motion_ == Motion::ANIMATING) {
        // Only the target moves; the start and the elapsed time stay, so the running ease ends
        // within the new limits.
        animTo_ = clampOffset(animTo_);
        return;
    }
    applyOffset(clampOffset(getContentOffset()));
}

float ScrollView::getZoomScale() const {
    return container_ ? container_->getScaleX() : 1.0f;
}

void ScrollView::setZoomScale(float scale) {
    // The negated comparison refuses NaN as well as zero and negative values.
    if (!(scale > 0.0f) || std::isinf(scale)) {
        log("ScrollView: zoom scale %f refused", static_cast<double>(scale));
        return;
    }
    const float old = getZoomScale();
    if (scale == old || !container_) return;
    RefPtr<Node> keep(this);
    const Vec2 centre(viewSize_.width * 0.5f, viewSize_.height * 0.5f);
    // With a view 100 wide, offset −50 and zoom 1, the centre lies over content point 100. At zoom
    // 2 the offset becomes 50 − 200 = −150, which puts that point back at the centre.
    const Vec2 contentPoint = (centre - getContentOffset()) / old;
    // Must precede clampOffset(), whose limits depend on the current zoom.
    container_->setScale(scale);
    if (delegate_) delegate_->scrollViewDidZoom(this);
    if (!dragging_) stopScrolling();
    // A finger may hold content beyond the limits, so nothing is clamped during a drag; endTouch()
    // brings it back.
    applyOffset(dragging_ ? centre - contentPoint * scale : clampOffset(centre - contentPoint * scale));
}

// --- touch -----------------------------------------------------------------

void ScrollView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    // No fling here, but content left outside the limits still eases back. A motion already
    // running without a finger goes on.
    if (!enabled && isTouching()) endTouch(false);
}

void ScrollView::setSwallowTouches(bool swallow) {
    swallowTouches_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

void ScrollView::onEnter() {
    Node::onEnter();
    // Created on the first entry and reused later; onExit() only unregisters it.
    if (!listener_) {
        listener_.reset(EventListenerTouchOneByOne::create());
        // The listener is removed before this node goes (exit, cleanup or
        // destruction), so the handlers never outlive it.
        listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    }
    // Applied on each entry, which also covers a value set before the listener existed.
    listener_->setSwallowTouches(swallowTouches_);
    if (!listener_->isRegistered())
        dispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

void ScrollView::onExit() {
    RefPtr<Node> keep(this);
    // Unregistered first, so no further touch is delivered while the current one is being ended.
    if (listener_ && listener_->isRegistered()) dispatcher()->removeEventListener(listener_.get());
    if (isTouching()) endTouch(false);
    Node::onExit();
}

void ScrollView::cleanup() {
    RefPtr<Node> keep(this);
    Node::cleanup();
    // The state is reset by hand rather than through endTouch(), which could start a new motion.
    motion_ = Motion::NONE;
    velocity_ = Vec2::ZERO;
    touchId_ = -1;
    dragging_ = false;
    samples_.clear();
    // Silently: the owner may be going away too.
    if (container_) container_->setPosition(clampOffset(getContentOffset()));
}

bool ScrollView::isVisibleUpToRoot() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

Vec2 ScrollView::alongAxes(const Vec2& v) const {
    // With Direction::NONE the result is zero, so a touch is still claimed but never becomes a
    // drag.
    return Vec2(scrollsX() ? v.x : 0.0f, scrollsY() ? v.y : 0.0f);
}

Vec2 ScrollView::localDelta(const Vec2& fromWorld, const Vec2& toWorld) const {
    // Subtracting two converted points cancels the node's position and keeps its scale and
    // rotation: in a view scaled by 2, 20 world points are 10 local ones.
    return convertToNodeSpace(toWorld) - convertToNodeSpace(fromWorld);
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    (void)event;
    // A second finger is refused while the first is down.
    if (!touchEnabled_ || isTouching() || !isVisibleUpToRoot()) return false;
    if (!getViewRect().containsPoint(touch->getLocation())) return false;
    // Comes after the checks, so a touch that is not claimed leaves the motion running.
    stopScrolling();  // the finger catches moving content
    touchId_ = touch->getId();
    dragging_ = false;
    samples_.clear();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    (void)event;
    if (touch->getId() != touchId_) return;
    RefPtr<Node> keep(this);
    const Vec2 step = alongAxes(localDelta(touch->getPreviousLocation(), touch->getLocation()));
    if (!dragging_) {
        // Measured from the start of the touch, so slow movement adds up: steps of 3 points give
        // 3, 6, 9, 12, and the fourth passes the threshold of 10.
        const Vec2 moved = alongAxes(localDelta(touch->getStartLocation(), touch->getLocation()));
        if (moved.length() <= kDragThreshold) return;
        dragging_ = true;
        // Only the latest step is recorded; the whole catch-up distance would count as a burst of
        // speed on release.
        samples_.push_back({Director::getInstance()->getTotalTime(), step});
        dragBy(moved);  // the content catches up with the finger
        return;
    }
    const double now = Director::getInstance()->getTotalTime();
    samples_.push_back({now, step});
    // The tolerance keeps a sample lying right on the edge of the window from being lost to
    // rounding.
    while (!samples_.empty() && samples_.front().time < now - kVelocityWindow - kTimeTolerance) {
        samples_.pop_front();
    }
    dragBy(step);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    (void)event;
    if (touch->getId() != touchId_) return;
    endTouch(true);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    (void)event;
    if (touch->getId() != touchId_) return;
    endTouch(false);
}

void ScrollView::dragBy(const Vec2& delta) {
    const Vec2 lo = minContainerOffset();
    const Vec2 hi = maxContainerOffset();
    const Vec2 cur = getContentOffset();
    applyOffset(Vec2(dragAxis(cur.x, delta.x, lo.x, hi.x, bounceable_),
                     dragAxis(cur.y, delta.y, lo.y, hi.y, bounceable_)));
}

Vec2 ScrollView::releaseVelocity() const {
    const double now = Director::getInstance()->getTotalTime();
    Vec2 sum;
    double first = -1.0;
    double last = 0.0;
    for (const Sample& s : samples_) {
        // Checked again because onTouchMoved() trims only when the finger moves; after a rest, old
        // samples are still in the queue.
        if (s.time < now - kVelocityWindow - kTimeTolerance) continue;
        if (first < 0.0) first = s.time;
        last = s.time;
        sum += s.delta;
    }
    if (first < 0.0) return Vec2::ZERO;  // the finger rested before lifting
    // Each sample is the movement of one frame up to its time.
    const double elapsed = last - first + Director::getInstance()->getAnimationInterval();
    return sum / static_cast<float>(elapsed);
}

void ScrollView::endTouch(bool fling) {
    RefPtr<Node> keep(this);
    const bool wasDragging = dragging_;
    // Has to be worked out before the samples are cleared below.
    const Vec2 velocity = wasDragging && fling ? alongAxes(releaseVelocity()) : Vec2::ZERO;
    touchId_ = -1;
    dragging_ = false;
    samples_.clear();
    if (velocity.length() >= kStopSpeed) {
        velocity_ = velocity;
        startMotion(Motion::DECELERATING);
        return;
    }
    // Also needed without a drag: a finger may have caught the content in the middle of a bounce,
    // beyond its limits.
    relocate();
}

// --- motion ----------------------------------------------------------------

void ScrollView::stopScrolling() {
    motion_ = Motion::NONE;
    velocity_ = Vec2::ZERO;
    unschedule(kStepKey);
}

void ScrollView::startMotion(Motion motion) {
    motion_ = motion;
    // A step that is already scheduled is kept and picks up the new motion_ on its next call.
    if (!isScheduled(kStepKey)) schedule([this](float dt) { step(dt); }, kStepKey);
}

void ScrollView::step(float dt) {
    RefPtr<Node> keep(this);
    if (motion_ == Motion::DECELERATING) {
        stepDeceleration(dt);
    } else if (motion_ == Motion::ANIMATING) {
        stepAnimation(dt);
    } else {
        // Reached when motion_ was cleared without unscheduling, as cleanup() does.
        unschedule(kStepKey);
    }
}

void ScrollView::stepDeceleration(float dt) {
    // The decay is raised to this power, so slowing does not depend on the frame rate: a step of
    // two default intervals keeps 0.95² = 0.9025 of the speed.
    const float frames = static_cast<float>(dt / kDefaultFrameInterval);
    const Vec2 lo = minContainerOffset();
    const Vec2 hi = maxContainerOffset();
    Vec2 next = getContentOffset() + velocity_ * dt;
    // Beyond a limit: stop there without bounce, else slow down hard and go
    // no further than a share of the view.
    const auto limitAxis = [&](float* pos, float* vel, float lower, float upper, float extent) {
        // Works on each axis separately, so one can be held at its limit while the other goes on
        // moving.
        if (*pos >= lower && *pos <= upper) return;
        if (!bounceable_) {
            *pos = clampTo(*pos, lower, upper);
            *vel = 0.0f;
            return;
        }
        *vel *= std::pow(kOvershootDecayPerFrame, frames);
        // In a view 400 points wide, content can fly 100 points past a limit before that axis
        // stops.
        const float reach = extent * kMaxOvershootFraction;
        if (*pos > upper + reach || *pos < lower - reach) {
            *pos = clampTo(*pos, lower - reach, upper + reach);
            *vel = 0.0f;
        }
    };
    limitAxis(&next.x, &velocity_.x, lo.x, hi.x, viewSize_.width);
    limitAxis(&next.y, &velocity_.y, lo.y, hi.y, viewSize_.height);
    // Applies to both axes, on top of any overshoot decay: beyond a limit, one default frame keeps
    // 0.7 × 0.95 = 0.665 of the speed.
    velocity_ *= std::pow(kDecayPerFrame, frames);
    const bool done = velocity_.length() < kStopSpeed;
    // Stopped before the offset is applied, so a motion the delegate starts in its callback is not
    // cancelled here.
    if (done) stopScrolling();
    applyOffset(next);
    // The delegate may have started something else meanwhile.
    if (done && motion_ == Motion::NONE) relocate();
}

void ScrollView::stepAnimation(float dt) {
    animElapsed_ += dt;
    const bool done = animElapsed_ >= animDuration_ - kTimeTolerance;
    // The last step uses the target itself, so the end point is exact whatever the frame times add
    // up to.
    Vec2 next = animTo_;
    if (!done) {
        const float t = static_cast<float>(animElapsed_ / animDuration_);
        // Half-way through the time this gives 1 − 0.125 = 0.875, so a move from 0 to −100 is
        // already at −87.5.
        const float eased = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);  // ease out
        next = animFrom_ + (animTo_ - animFrom_) * eased;
    } else {
        // Cleared before applyOffset(), so the delegate sees a finished animation and can start
        // the next one.
        motion_ = Motion::NONE;
        unschedule(kStepKey);
    }
    applyOffset(next);
}

void ScrollView::relocate() {
    const Vec2 current = getContentOffset();
    const Vec2 target = clampOffset(current);
    // Content already inside its limits needs no motion, and nothing is scheduled.
    if (target == current) return;
    // The start stays unclamped, so the ease begins at the overshot offset: 40 beyond a limit of 0
    // glides back from 40.
    animFrom_ = current;
    animTo_ = target;
    animDuration_ = kBounceDuration;
    animElapsed_ = 0.0;
    startMotion(Motion::ANIMATING);
}

}  // namespace engine

/*
 * Keeps the scene tree and each node's place and life in it. A parent holds counted references in
 * children_, while parent_ is a plain back pointer that must be cleared whenever the link ends.
 * Sorting the children and building the matrix are both deferred: setters raise a flag, and the
 * next getter does the work. Adding a child to a running node enters it at once, and removal runs
 * exit, then optional cleanup, then the unlinking. Actions, timers and listeners live in the
 * Director's services, registered under the node as their target, which is why cleanup and the
 * destructor have to withdraw them.
 */
#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Factory.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Scheduler.h"

namespace engine {
namespace {

// One counter serves all nodes, so no two arrivals are equal and siblings with the same z have a
// definite order. The first number given is 1.
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

// Local z decides first, arrival breaks ties: (z -1, arrival 9) draws before (z 0, arrival 7).
bool drawsBefore(const RefPtr<Node>& a, const RefPtr<Node>& b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}
ActionManager* actionManager() {
    return Director::getInstance()->getActionManager();
}
EventDispatcher* eventDispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

}  // namespace

Node::Node() = default;

Node::~Node() {
    // A child held elsewhere outlives this node, so its back pointer is cleared before the
    // references are dropped; otherwise it would dangle.
    for (const RefPtr<Node>& child : children_) child->parent_ = nullptr;
    children_.clear();
    // Nothing may call back into a destroyed node. (Running actions retain
    // their node, so none can be left here.)
    scheduler()->unscheduleAllForTarget(this);
    eventDispatcher()->removeEventListenersForTarget(this);
}

Node* Node::create() {
    return Factory::create<Node>();
}

bool Node::init() {
    return true;
}

void Node::coverWindow() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The window size is read once, here; a later change of window size does not reach the node by
    // itself.
    setContentSize(Director::getInstance()->getWinSize());
}

std::string Node::getTypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // Returns a malloc'd buffer that the caller must free, or null on failure, in which case the
    // mangled name is used and free(nullptr) does nothing.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    const size_t colon = name.rfind("::");
    // "engine::Sprite" becomes "Sprite".
    if (colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

// --- order ---------------------------------------------------------------

void Node::setLocalZOrder(int z) {
    localZOrder_ = z;
    // A new number is taken even when z is unchanged, so setting the same z again moves the node
    // behind its equals. The parent is only flagged and sorts on its next getChildren().
    orderOfArrival_ = nextOrderOfArrival();
    if (parent_) parent_->childrenSorted_ = false;
}

// Although const, this may reorder children_ in place, so an index or iterator into the list must
// not be kept across a call. The view refers to the list itself; code that runs callbacks while
// walking needs a copy.
RefPtrView<Node> Node::getChildren() const {
    if (!childrenSorted_) {
        std::stable_sort(children_.begin(), children_.end(), drawsBefore);
        childrenSorted_ = true;
    }
    return RefPtrView<Node>(children_);
}

// --- geometry ------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    // Only this node's matrix goes stale. Children's matrices are relative to their parent and are
    // chained afresh by getNodeToWorldTransform().
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorPointForPosition_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setRotation3D(const Vec3& degrees) {
    // The x and y angles do not enter the 2D matrix, which uses only rotation_; they are there for
    // classes that project with them, such as Model3D.
    rotationX_ = degrees.x;
    rotationY_ = degrees.y;
    rotation_ = degrees.z;
    markTransformDirty();
}

const AffineTransform& Node::getNodeToParentTransform() const {
    // Example: position (100, 50), size 40 x 20 and a centred anchor give an anchor of (20, 10),
    // so the lower-left corner lands on (80, 40). With the ignore flag the origin moves to (120,
    // 60) and the corner lands on (100, 50).
    if (transformDirty_) {
        const Vec2 anchor = getAnchorPointInPoints();
        Vec2 origin = position_;
        if (ignoreAnchorPointForPosition_) origin += anchor;
        // T(origin) · R · S · T(−anchor): scale and rotation pivot on the anchor.
        const AffineTransform rs =
            AffineTransform::rotation(rotation_).concat(AffineTransform::scaling(scaleX_, scaleY_));
        transform_ = AffineTransform::translation(origin.x, origin.y)
                         .concat(rs)
                         .concat(AffineTransform::translation(-anchor.x, -anchor.y));
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor goes on the left, so the point passes through the innermost matrix first. The
    // result is not cached, and the cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().applyToPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().applyToPoint(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // The anchor is subtracted in unscaled node units, so a world point lying on the anchor gives
    // (0, 0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    // Covers this node's own content only; children reaching outside it are not counted.
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- children ------------------------------------------------------------

void Node::addChild(Node* child) {
    if (child) addChild(child, child->localZOrder_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Set before the add, so the child's onEnter() already sees its tag; the name overload does
    // the same.
    child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    if (child == this || child->parent_) {
        log("Node::addChild: '%s' already has a parent", child->name_.c_str());
        return;
    }
    // A root has no parent and passes the check above, yet adding it under its own descendant
    // would close a loop: walks up parent_ would never end, and the nodes would retain each other.
    for (const Node* p = this; p; p = p->parent_) {
        if (p == child) {
            log("Node::addChild: '%s' is an ancestor of the new parent", child->name_.c_str());
            return;
        }
    }
    insertChild(child, localZOrder);
    // Entered only after linking, so onEnter() can already use getParent() and find the node among
    // its siblings.
    if (running_) child->onEnter();
}

void Node::insertChild(Node* child, int localZOrder) {
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival();
    // Children stay sorted for free while they arrive in draw order.
    if (!children_.empty() && children_.back()->localZOrder_ > localZOrder) childrenSorted_ = false;
    children_.emplace_back(child);
}

Node* Node::getChildByName(const std::string& name) const {
    // Searches direct children only; among duplicates, the first in draw order is returned.
    for (Node* child : getChildren()) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : getChildren()) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    // A node that belongs to another parent is ignored, not taken from it.
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(size_t index, bool cleanup) {
    // Keep the child alive through its exit and cleanup callbacks.
    const RefPtr<Node> child = children_[index];
    // The child is still linked during these callbacks, so they can reach the parent. Exit comes
    // before cleanup.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // The callbacks above may have changed the children; find it again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // If a callback already removed the child, the nested call did the unlinking and nothing is
    // left to do.
    if (it == children_.end() || child->parent_ != this) return;
    child->parent_ = nullptr;
    // Erasing keeps the rest in order, so the sorted flag stays valid.
    children_.erase(it);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    for (const RefPtr<Node>& child : std::vector<RefPtr<Node>>(children_)) {
        // Skips children that an earlier callback already removed or moved elsewhere. Children
        // added by callbacks are not in the copy and stay.
        if (child->parent_ == this) removeChild(child.get(), cleanup);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so a caller that goes on using this node afterwards
    // needs its own RefPtr.
    if (parent_) parent_->removeChild(this, cleanup);
}

// --- life on stage ---------------------------------------------------------
// Walks over the children here and in removeAllChildren go over a copy of
// the list: the callbacks they run may add and remove children.

void Node::onEnter() {
    // Holds the node in case a callback drops the last other reference to it. An override has to
    // call this base method, since nothing else sets running_.
    RefPtr<Node> keep(this);
    for (const RefPtr<Node>& child : std::vector<RefPtr<Node>>(children_)) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
    // Children enter first, so they still see their parent as not running. A pause set earlier
    // ends here.
    paused_ = false;
    running_ = true;
}

void Node::onExit() {
    RefPtr<Node> keep(this);
    // Cleared before the children exit, so a child added by one of their callbacks is not entered.
    // Actions and timers stay registered; only cleanup() drops them.
    running_ = false;
    for (const RefPtr<Node>& child : std::vector<RefPtr<Node>>(children_)) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

void Node::cleanup() {
    // Running actions retain their node, so stopping them could release the last reference while
    // this method is still at work.
    RefPtr<Node> keep(this);
    stopAllActions();
    unscheduleAllCallbacks();
    eventDispatcher()->removeEventListenersForTarget(this);
    for (const RefPtr<Node>& child : std::vector<RefPtr<Node>>(children_)) {
        if (child->parent_ == this) child->cleanup();
    }
}

void Node::pause() {
    // Sets only this node's flag, which isActive() reads; children are not paused with it.
    paused_ = true;
}

void Node::resume() {
    paused_ = false;
}

// --- actions ---------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    actionManager()->addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    actionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // An action started on another node is left alone, even when the caller holds a pointer to it.
    if (action && action->getOriginalTarget() == this) actionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    actionManager()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return actionCount_;
}

// --- scheduling --------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    scheduler()->scheduleUpdate(this, priority);
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
}

void Node::update(float dt) {
    (void)dt;
}

void Node::schedule(const Callback& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    scheduler()->schedule(callback, this, interval, repeat, delay, key);
}

void Node::schedule(const Callback& callback, float interval, const std::string& key) {
    scheduler()->schedule(callback, this, interval, kRepeatForever, 0.0f, key);
}

void Node::schedule(const Callback& callback, const std::string& key) {
    // An interval of 0 means every frame.
    scheduler()->schedule(callback, this, 0.0f, kRepeatForever, 0.0f, key);
}

void Node::scheduleOnce(const Callback& callback, float delay, const std::string& key) {
    // A timer makes repeat + 1 calls, so a repeat of 0 gives exactly one.
    scheduler()->schedule(callback, this, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    // The key is looked up together with this node, so different nodes can use the same key
    // independently.
    scheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler()->unscheduleAllForTarget(this);
}

}  // namespace engine

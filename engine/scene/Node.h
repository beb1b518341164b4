// The scene-graph node: identity (name, tag), place (position, anchor,
// content size, scale, rotation), look (visibility, opacity, colour), its
// children in draw order, and its share of the engine's services (actions,
// scheduled callbacks, touch and key listeners).
//
// Ownership: a parent retains its children. create() (engine::Factory)
// returns an autoreleased node; add it to a parent (or hold a RefPtr) before
// the frame ends. A member that owns a Ref is a RefPtr; a plain pointer
// member never owns.
//
// Capture rule for callbacks:
// - A callback run by the node's own machinery (its actions, its scheduled
//   callbacks, its touch and key listeners, the callback of a child it
//   made) captures `this`. Removing the node cancels all of these, so they
//   never fire into a destroyed node.
// - A callback held by something that may outlive the node (a network
//   request, a singleton, another screen, the Java side) captures a
//   `RefPtr` to the node, which keeps it alive until the callback has run
//   once or been dropped; such a callback checks isRunning() before it
//   touches the screen.
// - A notification observer captures `this` and is removed in the node's
//   onExit or destructor (NotificationCenter::removeAllObservers(this)).
//
// Draw order of a node's subtree: children with local z < 0, the node
// itself, then the other children, each group by (local z, order of arrival).
// A non-zero global z overrides this across the whole scene (see DrawOrder).
//
// Life on stage: a node is running between onEnter and onExit (while it is
// part of the running scene). Actions, scheduled callbacks and listeners of a
// node that is not running (or is paused) wait; they advance once it enters.
// Removing a child with cleanup (the default) stops its actions, drops its
// scheduled callbacks and removes its listeners, for the whole subtree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefPtrView.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vec3.h"

namespace engine {

class Action;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();

    // --- identity -----------------------------------------------------
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }
    // The most-derived C++ class name without namespace ("Sprite", "HomeLayer").
    std::string getTypeName() const;

    // --- order --------------------------------------------------------
    int getLocalZOrder() const { return localZOrder_; }
    // Moves the node behind its siblings of the same local z (a new order of
    // arrival).
    virtual void setLocalZOrder(int z);
    float getGlobalZOrder() const { return globalZOrder_; }
    virtual void setGlobalZOrder(float z) { globalZOrder_ = z; }
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    // --- geometry -----------------------------------------------------
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    // Anchor in fractions of the content size; (0.5, 0.5) is the centre.
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    virtual void setAnchorPoint(const Vec2& anchor);
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    // When set, the position places the node's lower-left corner rather than
    // its anchor (scale and rotation still pivot on the anchor). Layers and
    // scenes set it.
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }
    void setIgnoreAnchorPointForPosition(bool ignore);

    const Size& getContentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& size);

    float getScale() const { return scaleX_; }  // the x scale
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setScale(float scale) { setScale(scale, scale); }
    virtual void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX) { setScale(scaleX, scaleY_); }
    void setScaleY(float scaleY) { setScale(scaleX_, scaleY); }

    // Degrees, clockwise positive.
    float getRotation() const { return rotation_; }
    virtual void setRotation(float degrees);
    // Rotation about the x, y and z axes in degrees; z is the 2D rotation.
    Vec3 getRotation3D() const { return {rotationX_, rotationY_, rotation_}; }
    virtual void setRotation3D(const Vec3& degrees);

    // --- look (not cascading to children) -------------------------------
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    const Color3B& getColor() const { return color_; }
    virtual void setColor(const Color3B& color) { color_ = color; }

    // --- children -----------------------------------------------------
    // A child that already has a parent (or null, or the node itself) is
    // refused with a log line.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);

    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    // Children in draw order by (local z, order of arrival); valid until the
    // children change.
    RefPtrView<Node> getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent(bool cleanup = true) { removeFromParentAndCleanup(cleanup); }
    void removeFromParentAndCleanup(bool cleanup);

    // --- life on stage --------------------------------------------------
    bool isRunning() const { return running_; }
    // Running and not paused: its actions, callbacks and listeners are live.
    bool isActive() const { return running_ && !paused_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, drops scheduled callbacks and removes listeners of this
    // node and its whole subtree.
    virtual void cleanup();

    // Pauses this node's actions, callbacks and listeners (entering the stage
    // again resumes them).
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // --- transforms -----------------------------------------------------
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().invert(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().invert(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The content rectangle in the parent's coordinates.
    Rect getBoundingBox() const;

    // --- actions --------------------------------------------------------
    // Starts the action on this node and returns it (null for null).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling -----------------------------------------------------
    // Calls update(dt) every frame, lower priority values first.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);

    using Callback = std::function<void(float)>;
    // A timer keyed by `key` on this node: first call after `delay` (or after
    // `interval` when the delay is 0), then every `interval` seconds (0 =
    // every frame), repeat + 1 calls in all (kRepeatForever: no end). The
    // callback receives the time since its previous call. Scheduling a key
    // again replaces its timer.
    void schedule(const Callback& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void schedule(const Callback& callback, float interval, const std::string& key);
    void schedule(const Callback& callback, const std::string& key);  // every frame
    void scheduleOnce(const Callback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();  // timers and the per-frame update

    // --- inspection hooks for the host's driver --------------------------
    // Sprites: the texture file or frame name shown.
    virtual std::string inspectImage() const { return {}; }
    // Labels: the text shown.
    virtual std::string inspectText() const { return {}; }
    // Progress bars and timers: the percentage shown.
    virtual bool inspectPercent(float* out) const {
        (void)out;
        return false;
    }
    // Screens that hand the host a record (the game-over screen: the play's
    // result): named whole numbers.
    using Record = std::vector<std::pair<std::string, int>>;
    virtual Record inspectRecord() const { return {}; }

protected:
    friend class Factory;
    Node();
    ~Node() override;

    // Makes the node cover the window: its content size becomes the window
    // size and its position places its lower-left corner (layers, scenes).
    void coverWindow();

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(size_t index, bool cleanup);
    void markTransformDirty() { transformDirty_ = true; }

    std::string name_;
    int tag_ = INVALID_TAG;
    void* userData_ = nullptr;

    int localZOrder_ = 0;
    float globalZOrder_ = 0.0f;
    uint64_t orderOfArrival_ = 0;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    float rotationX_ = 0.0f;
    float rotationY_ = 0.0f;
    bool ignoreAnchorPointForPosition_ = false;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;

    Node* parent_ = nullptr;  // holds this node in its children_
    mutable std::vector<RefPtr<Node>> children_;
    mutable bool childrenSorted_ = true;

    bool running_ = false;
    bool paused_ = false;

    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;

    friend class ActionManager;
    // Live actions on this node, kept by the action manager so that nodes
    // without actions skip its look-ups.
    size_t actionCount_ = 0;
};

}  // namespace engine

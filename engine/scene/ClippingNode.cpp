/*
 * Keeps a stencil node on the stage in step with the clipping node that holds it, and computes the
 * stencil's bounding box in world space. Since the stencil is not among the children, setStencil,
 * onEnter, onExit and cleanup pass the stage events on to it by hand. stencilEntered_ ties them
 * together: the stencil is made to exit only if this node made it enter, so one that was already
 * running is left alone.
 */
#include "engine/scene/ClippingNode.h"

#include <algorithm>

#include "engine/base/Factory.h"

namespace engine {
namespace {

// Adds the content rectangle of `node` and of its descendants, under the
// transform `toWorld` of `node`, to the running union.
void unionOfTree(const Node* node, const AffineTransform& toWorld, Rect* acc, bool* any) {
    const Size& size = node->getContentSize();
    if (size.width > 0.0f && size.height > 0.0f) {
        // The first box replaces *acc rather than joining it, so the empty starting Rect does not
        // pull the world origin into the union.
        const Rect box = toWorld.applyToRect(Rect(0, 0, size.width, size.height));
        *acc = *any ? acc->unionWithRect(box) : box;
        *any = true;
    }
    for (const Node* child : node->getChildren()) {
        unionOfTree(child, toWorld.concat(child->getNodeToParentTransform()), acc, any);
    }
}

}  // namespace

ClippingNode* ClippingNode::create() {
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil) {
    return Factory::create<ClippingNode>([&](ClippingNode& n) { return n.initWithStencil(stencil); });
}

bool ClippingNode::init() {
    return initWithStencil(nullptr);
}

bool ClippingNode::initWithStencil(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() {
    if (stencilEntered_ && stencil_ && stencil_->isRunning()) stencil_->onExit();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_.get()) return;
    // The local reference keeps the old stencil alive through its onExit() and until this method
    // returns.
    RefPtr<Node> old = stencil_;
    if (old && stencilEntered_ && old->isRunning()) old->onExit();
    stencilEntered_ = false;
    stencil_.reset(stencil);
    if (stencil_ && isRunning() && !stencil_->isRunning()) {
        stencil_->onEnter();
        stencilEntered_ = true;
    }
}

void ClippingNode::setAlphaThreshold(float threshold) {
    alphaThreshold_ = std::min(std::max(threshold, 0.0f), 1.0f);
}

bool ClippingNode::getStencilWorldRect(Rect* out) const {
    if (!stencil_) return false;
    const AffineTransform toWorld = getNodeToWorldTransform().concat(stencil_->getNodeToParentTransform());
    Rect acc;
    bool any = false;
    unionOfTree(stencil_.get(), toWorld, &acc, &any);
    if (any && out) *out = acc;
    return any;
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) {
        stencil_->onEnter();
        stencilEntered_ = true;
    }
}

void ClippingNode::onExit() {
    // Exit callbacks may drop the last outside reference to this node; this one keeps the members
    // usable until Node::onExit() returns.
    RefPtr<Node> keep(this);
    if (stencil_ && stencilEntered_ && stencil_->isRunning()) stencil_->onExit();
    stencilEntered_ = false;
    Node::onExit();
}

void ClippingNode::cleanup() {
    RefPtr<Node> keep(this);
    Node::cleanup();
    if (stencil_) stencil_->cleanup();
}

}  // namespace engine

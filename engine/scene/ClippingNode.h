// A node whose children are drawn only where its stencil is (or, inverted,
// only where it is not). The stencil is a node of its own, retained but not
// a child: it is placed in the clipping node's coordinates as if it were a
// child, it is never drawn itself, and it enters and leaves the stage with
// the clipping node (so its actions run).
//
// Alpha threshold: stencil pixels whose alpha is at or below the threshold
// do not let children through; 1 (the default) means the stencil's whole
// shape counts, whatever its alpha. Clamped to [0, 1].
//
// For the renderer: getStencilWorldRect() is the stencil's bounding box in
// world coordinates (its subtree included). A renderer clips the children at
// least to that box (a scissor); a pixel-exact one masks by the stencil's
// alpha. An inverted clipping node cannot be expressed as a box: a renderer
// without pixel masking draws its children unclipped.
//
// Touches are not clipped: listeners of children receive touches outside the
// stencil too. Screens that need it check the rectangle themselves.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    virtual bool initWithStencil(Node* stencil);

    Node* getStencil() const { return stencil_.get(); }
    // Null removes the stencil (children are then drawn unclipped).
    void setStencil(Node* stencil);

    float getAlphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float threshold);
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted) { inverted_ = inverted; }

    // The union of the content rectangles of the stencil and its descendants,
    // in world coordinates. False (and *out untouched) without a stencil or
    // when none of them has an area.
    bool getStencilWorldRect(Rect* out) const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    ~ClippingNode() override;

protected:
    friend class Factory;
    ClippingNode() = default;

private:
    RefPtr<Node> stencil_;
    bool stencilEntered_ = false;  // this node made the stencil enter
    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
};

}  // namespace engine

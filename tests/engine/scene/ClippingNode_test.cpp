// Clipping nodes: the stencil's box in world space, and the stencil's life
// on stage with its clipping node.
#include "engine/scene/ClippingNode.h"

#include <gtest/gtest.h>

#include "ViewsFixture.h"
#include "engine/actions/MoveBy.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

using ClippingNodeTest = ViewsTest;

TEST_F(ClippingNodeTest, StencilBoxInWorldSpaceCoversItsSubtree) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2.0f);
    scene_->addChild(parent);
    ClippingNode* clip = ClippingNode::create();
    clip->setPosition(10, 10);
    parent->addChild(clip);
    Rect box(1, 2, 3, 4);
    EXPECT_FALSE(clip->getStencilWorldRect(&box)) << "no stencil";
    EXPECT_EQ(box, Rect(1, 2, 3, 4));

    // 64 × 32, centred on the clipping node's origin.
    Sprite* stencil = Sprite::create("engine/atlas.png");
    ASSERT_NE(stencil, nullptr);
    clip->setStencil(stencil);
    ASSERT_TRUE(clip->getStencilWorldRect(&box));
    EXPECT_EQ(box, Rect(100 + 2 * (10 - 32), 50 + 2 * (10 - 16), 128, 64));

    // A child of the stencil reaching beyond it widens the box.
    Node* tail = Node::create();
    tail->setContentSize(Size(10, 10));
    tail->setPosition(64, 32);  // the stencil's top-right corner
    stencil->addChild(tail);
    ASSERT_TRUE(clip->getStencilWorldRect(&box));
    EXPECT_EQ(box, Rect(56, 38, 148, 84));

    clip->setStencil(nullptr);
    EXPECT_FALSE(clip->getStencilWorldRect(&box));
}

TEST_F(ClippingNodeTest, StencilIsRetainedAndLivesOnStageWithTheClippingNode) {
    RefPtr<ClippingNode> clip(ClippingNode::create(Sprite::create("engine/atlas.png")));
    ASSERT_NE(clip.get(), nullptr);
    RefPtr<Node> stencil(clip->getStencil());
    step();  // the pool lets go of the new sprite: the clipping node keeps it
    EXPECT_EQ(stencil->getReferenceCount(), 2u);
    EXPECT_FALSE(stencil->isRunning());

    scene_->addChild(clip.get());
    EXPECT_TRUE(stencil->isRunning());
    stencil->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    frames(30);
    EXPECT_EQ(stencil->getPosition(), Vec2(30, 0)) << "the stencil's actions run";

    // A new stencil enters at once; the old one leaves and is let go.
    RefPtr<Node> second(Node::create());
    clip->setStencil(second.get());
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_EQ(stencil->getReferenceCount(), 1u);
    EXPECT_TRUE(second->isRunning());

    second->runAction(MoveBy::create(1.0f, Vec2(0, 60)));
    clip->removeFromParent();  // with cleanup: the stencil's actions stop too
    EXPECT_FALSE(second->isRunning());
    EXPECT_EQ(second->getNumberOfRunningActions(), 0u);

    clip->setAlphaThreshold(1.5f);
    EXPECT_EQ(clip->getAlphaThreshold(), 1.0f);
    clip->setAlphaThreshold(-0.5f);
    EXPECT_EQ(clip->getAlphaThreshold(), 0.0f);
}

}  // namespace
}  // namespace engine

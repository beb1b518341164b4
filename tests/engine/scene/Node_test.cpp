// The scene graph: draw order, transforms, children and their life on stage.
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/DelayTime.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/View.h"
#include "engine/scene/DrawOrder.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Gives a test a running scene on a fresh director. The director is a single shared object, so it
// is reset both before and after a test to keep nodes, timers and listeners from leaking into the
// next one.
class SceneGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director* d = Director::getInstance();
        d->reset();
        View* view = View::createWithFrameSize("test", Size(360, 640));
        // The window and the design size have the same shape (9 to 16), so SHOW_ALL scales both
        // axes by one half and leaves no bars. Layers then measure exactly 720 by 1280.
        view->setDesignResolutionSize(720, 1280, ResolutionPolicy::SHOW_ALL);
        d->setView(view);
        scene_ = Scene::create();
        d->runWithScene(scene_);
        // One loop before the test body, so that scene_ is already running and a node added to it
        // enters at once, inside addChild.
        d->mainLoop(kDt);
    }
    void TearDown() override { Director::getInstance()->reset(); }

    // A borrowed pointer, good until TearDown resets the director.
    Scene* scene_ = nullptr;
};

// Records its enter and exit calls into a shared journal.
class Probe : public Node {
public:
    // The journal and the counter belong to the caller and must outlive the node, since onExit and
    // the destructor still write to them. Without a counter the destruction goes unrecorded.
    static Probe* create(const std::string& name, std::vector<std::string>* journal,
                         int* destroyed = nullptr) {
        return Factory::create<Probe>([&](Probe& p) {
            p.journal_ = journal;
            p.destroyed_ = destroyed;
            p.setName(name);
            return p.init();
        });
    }
    void onEnter() override {
        // The base call comes first and enters the children, so a child's line is written before
        // its parent's.
        Node::onEnter();
        journal_->push_back("enter " + getName());
    }
    void onExit() override {
        // Written before the base call takes the children off, so a parent's exit line comes
        // before its child's. Swapping the two steps would turn the order round.
        journal_->push_back("exit " + getName());
        Node::onExit();
    }
    ~Probe() override {
        if (destroyed_) ++*destroyed_;
    }

protected:
    friend class engine::Factory;
    Probe() = default;

private:
    std::vector<std::string>* journal_ = nullptr;
    int* destroyed_ = nullptr;
};

// A template because the children list and the vector filled by DrawOrder may be different types;
// it needs just a range of node pointers.
template <class List>
std::vector<std::string> names(const List& nodes) {
    std::vector<std::string> out;
    for (const Node* n : nodes) out.push_back(n->getName());
    return out;
}

Node* named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

TEST_F(SceneGraphTest, ChildrenAreKeptInDrawOrder) {
    Node* root = named("root");
    root->addChild(named("a"), 0);
    root->addChild(named("b"), -1);
    root->addChild(named("c"), 2);
    root->addChild(named("d"), 0);
    root->addChild(named("e"), -1);
    // Sorted by local z, with equals in the order they were added: b and e at −1, a and d at 0, c
    // at 2.
    EXPECT_EQ(names(root->getChildren()), (std::vector<std::string>{"b", "e", "a", "d", "c"}));

    // A new local z puts the child behind its new equals.
    root->getChildByName("a")->setLocalZOrder(2);
    EXPECT_EQ(names(root->getChildren()), (std::vector<std::string>{"b", "e", "d", "c", "a"}));

    std::vector<Node*> order;
    // Children with a negative z are drawn before their parent and the others after it, so root
    // comes between e and d.
    DrawOrder::collect(root, &order, false);
    EXPECT_EQ(names(order), (std::vector<std::string>{"b", "e", "root", "d", "c", "a"}));
}

TEST_F(SceneGraphTest, GlobalZOverridesTreeOrder) {
    Node* root = named("root");
    Node* front = named("front");
    Node* back = named("back");
    Node* deep = named("deep");
    root->addChild(back, 5);
    root->addChild(front, 1);
    front->addChild(deep);
    back->setGlobalZOrder(-1);  // a background, whatever its local z
    // Global z is compared before the tree is looked at: back has −1, root and front keep 0 in
    // tree order, and deep has 3. The local 5 of back, which would put it in front of front, no
    // longer counts.
    deep->setGlobalZOrder(3);

    std::vector<Node*> order;
    DrawOrder::collect(root, &order, false);
    EXPECT_EQ(names(order), (std::vector<std::string>{"back", "root", "front", "deep"}));

    front->setVisible(false);
    order.clear();
    // With the last argument true, hidden nodes are left out along with what hangs below them. So
    // deep goes too, although it is visible itself and has its own global z.
    DrawOrder::collect(root, &order, true);
    EXPECT_EQ(names(order), (std::vector<std::string>{"back", "root"}));
}

TEST_F(SceneGraphTest, LookUpAndRemoveChildren) {
    Node* root = named("root");
    Node* a = named("a");
    root->addChild(a, 0, 7);
    root->addChild(Node::create(), 0, std::string("b"));
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByName("b")->getParent(), root);
    EXPECT_EQ(root->getChildByName("missing"), nullptr);

    root->addChild(a);  // already has a parent: refused
    EXPECT_EQ(root->getChildrenCount(), 2u);

    root->removeChildByTag(7);
    EXPECT_EQ(a->getParent(), nullptr);
    root->removeChildByName("b");
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(SceneGraphTest, TransformsPlaceAndConvertPoints) {
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2.0f);
    scene_->addChild(parent);

    Node* child = Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    child->setRotation(90);  // clockwise
    parent->addChild(child);

    // The anchor sits at the position; its world place goes through the parent.
    const Vec2 anchorWorld = child->convertToWorldSpaceAR(Vec2::ZERO);
    // The child's position (10, 10) is doubled by the parent's scale and moved by the parent's
    // position: (100 + 20, 200 + 20).
    EXPECT_NEAR(anchorWorld.x, 120, 1e-4);
    EXPECT_NEAR(anchorWorld.y, 220, 1e-4);
    // The local lower-left corner is 20 left and 10 below the anchor, turned
    // a quarter clockwise: 10 left and 20 above, then doubled.
    const Vec2 corner = child->convertToWorldSpace(Vec2::ZERO);
    EXPECT_NEAR(corner.x, 100, 1e-4);
    EXPECT_NEAR(corner.y, 260, 1e-4);
    const Vec2 back = child->convertToNodeSpace(corner);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);

    // A quarter turn swaps the 40 by 20 sides to 20 by 40. Centred on (10, 10), the box starts at
    // (10 − 10, 10 − 20) = (0, −10). The parent's scale plays no part.
    const Rect box = child->getBoundingBox();  // in the parent's space
    EXPECT_NEAR(box.origin.x, 0, 1e-4);
    EXPECT_NEAR(box.origin.y, -10, 1e-4);
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 40, 1e-4);

    // Layers place their lower-left corner and cover the window.
    Layer* layer = Layer::create();
    layer->setPosition(5, 6);
    EXPECT_EQ(layer->getContentSize(), Size(720, 1280));
    const Vec2 origin = layer->convertToWorldSpace(Vec2::ZERO);
    EXPECT_NEAR(origin.x, 5, 1e-4);
    EXPECT_NEAR(origin.y, 6, 1e-4);
    LayerColor* tint = LayerColor::create(Color4B(10, 20, 30, 128), 50, 60);
    EXPECT_EQ(tint->getColor4B(), Color4B(10, 20, 30, 128));
    EXPECT_EQ(tint->getContentSize(), Size(50, 60));
}

TEST_F(SceneGraphTest, EnterAndExitFollowTheStage) {
    std::vector<std::string> journal;
    Probe* parent = Probe::create("parent", &journal);
    // The parent is off stage here, so adding the child enters nothing and the journal is still
    // empty when the pair goes on stage.
    parent->addChild(Probe::create("child", &journal));
    EXPECT_FALSE(parent->isRunning());

    scene_->addChild(parent);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter child", "enter parent"}));
    EXPECT_TRUE(parent->getChildByName("child")->isRunning());

    journal.clear();
    parent->removeFromParent();
    EXPECT_EQ(journal, (std::vector<std::string>{"exit parent", "exit child"}));
    EXPECT_FALSE(parent->isRunning());
}

TEST_F(SceneGraphTest, RemovingWithCleanupDropsActionsCallbacksAndListeners) {
    struct Case {
        bool cleanup;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        // The test holds the parent itself, because the scene gives up its hold on removal and the
        // same node is put back later in the pass.
        RefPtr<Node> parent(Node::create());
        Node* child = Node::create();
        parent->addChild(child);
        scene_->addChild(parent.get());
        int ticks = 0;
        child->schedule([&](float) { ++ticks; }, "tick");
        // Ten seconds is far longer than the few frames run here, so the action can disappear only
        // through cleanup, not by finishing.
        child->runAction(DelayTime::create(10));
        auto* listener = EventListenerTouchOneByOne::create();
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                              child);

        RefPtr<Node> keep(child);
        parent->removeFromParentAndCleanup(c.cleanup);
        EXPECT_EQ(child->isScheduled("tick"), !c.cleanup);
        EXPECT_EQ(child->getNumberOfRunningActions(), c.cleanup ? 0u : 1u);
        EXPECT_EQ(listener->isRegistered(), !c.cleanup);

        // Off stage nothing runs; back on stage the survivors resume.
        Director::getInstance()->mainLoop(kDt);
        EXPECT_EQ(ticks, 0);
        scene_->addChild(parent.get());
        Director::getInstance()->mainLoop(kDt);
        EXPECT_EQ(ticks, c.cleanup ? 0 : 1);
        // The callback refers to this pass's ticks, so the node must be off stage before that
        // variable goes and the next pass runs the loop.
        parent->removeFromParent();
    }
}

TEST_F(SceneGraphTest, NodeRemovedByItsOwnScheduledCallback) {
    std::vector<std::string> journal;
    int destroyed = 0;
    // The node can't be asked anything once it is gone, so its end is read from a counter outside
    // it.
    Probe* node = Probe::create("self", &journal, &destroyed);
    scene_->addChild(node);
    int calls = 0;
    // The lambda takes a plain pointer on purpose: a counted one would keep the node alive through
    // its own timer and destroyed would stay 0.
    node->scheduleOnce(
        [node, &calls](float) {
            ++calls;
            node->removeFromParent();  // drops the last reference to itself
        },
        0.05f, "bye");
    node->schedule([&calls](float) { ++calls; }, "every frame");  // later in the same frame
    // Five frames go two past the removal, so a timer that outlived its node would push calls
    // above 3.
    for (int i = 0; i < 5; ++i) Director::getInstance()->mainLoop(kDt);
    EXPECT_EQ(destroyed, 1);
    // Two frames of the every-frame timer, then the third frame's once-timer
    // removes the node before its every-frame timer runs.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(SceneGraphTest, ChildRemovedFromTheParentsEnterIsNotEntered) {
    std::vector<std::string> journal;
    // Takes its victim out of the tree while the parent is still going through its children to
    // enter them. It must be added before the victim, so that its turn comes first.
    struct Remover : Node {
        Node* victim = nullptr;
        void onEnter() override {
            Node::onEnter();
            if (victim) victim->removeFromParent();
        }
    };
    RefPtr<Node> parent(Node::create());
    auto* first = Factory::create<Remover>();
    Probe* second = Probe::create("second", &journal);
    first->victim = second;
    parent->addChild(first);
    parent->addChild(second);
    scene_->addChild(parent.get());
    // Empty means no exit line either: a node that was never entered isn't told to leave.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(SceneGraphTest, TypeNameIsTheMostDerivedClassWithoutNamespace) {
    EXPECT_EQ(Node::create()->getTypeName(), "Node");
    EXPECT_EQ(Layer::create()->getTypeName(), "Layer");
    EXPECT_EQ(scene_->getTypeName(), "Scene");
}

}  // namespace
}  // namespace engine

// Touch and key delivery: priority by draw order and global z, swallowing,
// and listeners or nodes that change during a dispatch.
#include "engine/runtime/EventDispatcher.h"

#include <string>
#include <vector>

#include "RuntimeFixture.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"

namespace engine {
namespace {

EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

// Gives the touch tests a shared log. Listeners append to it as they are called, so comparing log_
// checks both who was called and in what order.
class TouchTest : public RuntimeTest {
protected:
    // A node with a listener that records "<name>:<phase>" and claims
    // touches when `claims` is set.
    EventListenerTouchOneByOne* listen(Node* node, bool claims, bool swallows) {
        // The name is copied into the callbacks, so they do not touch the node when they run and
        // can be called however the node has changed since.
        auto* l = EventListenerTouchOneByOne::create();
        const std::string name = node->getName();
        l->setSwallowTouches(swallows);
        l->onTouchBegan = [this, name, claims](Touch*, Event*) {
            // The return value is the claim. A listener that returns false here gets no moved,
            // ended or cancelled call for that touch.
            log_.push_back(name + ":began");
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log_.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log_.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log_.push_back(name + ":cancelled"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    Node* add(Node* parent, const std::string& name, int z = 0) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        return n;
    }
    // Sends a whole touch at one point under the default id, with no movement between.
    void tap() {
        dispatcher()->dispatchTouch(TouchKind::BEGAN, Vec2(10, 10));
        dispatcher()->dispatchTouch(TouchKind::ENDED, Vec2(10, 10));
    }

    std::vector<std::string> log_;
};

// Order is decided by global z first and then by drawing order, and the touch goes through it
// backwards, from the last drawn to the first.
TEST_F(TouchTest, TopmostDrawnIsAskedFirst) {
    struct Layout {
        const char* what;
        float globalZOfA;
        int zOfB;
        std::vector<std::string> order;
    };
    // In the third layout only a has global z 1, so it is asked first. The child does not inherit
    // that value: it stays at 0 with b, and b, drawn after it, comes before it.
    const Layout layouts[] = {
        // a (z 0) holds a child; b is a later sibling at z 0: drawn last, asked first.
        {"tree order", 0, 0, {"b:began", "child:began", "a:began"}},
        {"b behind by local z", 0, -1, {"child:began", "a:began", "b:began"}},
        {"a lifted by global z", 1, 0, {"a:began", "b:began", "child:began"}},
        // a goes below b although b is behind it by local z; a's child keeps
        // its own global z and stays on top.
        {"a sunk by global z", -1, -1, {"child:began", "b:began", "a:began"}},
    };
    for (const Layout& layout : layouts) {
        // Builds a fresh scene for each layout, so nodes from the previous one do not take part.
        // scene_ points to the new scene afterwards.
        SetUp();
        log_.clear();
        Node* a = add(scene_, "a");
        Node* child = add(a, "child");
        Node* b = add(scene_, "b", layout.zOfB);
        a->setGlobalZOrder(layout.globalZOfA);
        // None of the three claims or swallows, so the touch passes through the whole list and the
        // log shows the complete order.
        listen(a, false, false);
        listen(b, false, false);
        listen(child, false, false);
        dispatcher()->dispatchTouch(TouchKind::BEGAN, Vec2(1, 1));
        EXPECT_EQ(log_, layout.order) << layout.what;
        dispatcher()->dispatchTouch(TouchKind::CANCELLED, Vec2(1, 1));
    }
}

// Walks through three combinations of claiming and swallowing on the upper node while the lower
// one claims throughout.
TEST_F(TouchTest, SwallowingClaimHidesTheTouchFromListenersBelow) {
    Node* below = add(scene_, "below");
    Node* above = add(scene_, "above");
    EventListenerTouchOneByOne* top = listen(above, true, true);
    listen(below, true, false);
    tap();
    // The lower listener misses the beginning as well as the end, because the touch stops at the
    // listener that claimed and swallowed it.
    EXPECT_EQ(log_, (std::vector<std::string>{"above:began", "above:ended"}));

    // Changed while registered: now both claim, and both see the end.
    top->setSwallowTouches(false);
    log_.clear();
    tap();
    EXPECT_EQ(log_, (std::vector<std::string>{"above:began", "below:began", "above:ended", "below:ended"}));

    // A listener that does not claim sees only the beginning.
    log_.clear();
    // Without this, the upper node would carry two listeners and log the beginning twice.
    dispatcher()->removeEventListener(top);
    // This one asks to swallow but returns false. Swallowing counts only together with a claim, so
    // the lower listener still gets the touch.
    listen(above, false, true);
    dispatcher()->dispatchTouch(TouchKind::BEGAN, Vec2(1, 1));
    dispatcher()->dispatchTouch(TouchKind::MOVED, Vec2(2, 3));
    dispatcher()->dispatchTouch(TouchKind::ENDED, Vec2(2, 3));
    EXPECT_EQ(log_, (std::vector<std::string>{"above:began", "below:began", "below:moved", "below:ended"}));
}

// Listeners with a negative priority come before those of the scene graph and those with a
// positive one after, in ascending order on each side. They are added out of order, so the result
// cannot come from the order of registration.
TEST_F(TouchTest, FixedPrioritiesSurroundTheSceneGraph) {
    listen(add(scene_, "node"), false, false);
    for (int priority : {5, -3, 1, -8}) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, priority](Touch*, Event*) {
            log_.push_back(std::to_string(priority));
            return false;
        };
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
    }
    tap();
    EXPECT_EQ(log_, (std::vector<std::string>{"-8", "-3", "node:began", "1", "5"}));
}

TEST_F(TouchTest, ListenersChangedDuringDispatch) {
    Node* low = add(scene_, "low");
    Node* mid = add(scene_, "mid");
    Node* high = add(scene_, "high");
    EventListenerTouchOneByOne* lowListener = listen(low, false, false);
    listen(mid, false, false);
    // The topmost listener removes itself and the lowest one, removes the
    // middle node from the stage, and adds a new listener.
    auto* remover = EventListenerTouchOneByOne::create();
    // The callback goes on using its captures after removing its own listener, so the dispatcher
    // has to keep the listener alive until the call returns.
    remover->onTouchBegan = [&, remover](Touch*, Event*) {
        log_.push_back("remover");
        dispatcher()->removeEventListener(remover);
        dispatcher()->removeEventListener(lowListener);
        mid->removeFromParent();
        // Added in the middle of a dispatch, this listener is not asked about the current touch.
        // It first appears in the tap below.
        listen(high, false, false);
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(remover, high);
    dispatcher()->dispatchTouch(TouchKind::BEGAN, Vec2(1, 1));
    // low lost its listener and mid left the stage before their turn came, so neither is called
    // although both were registered when the dispatch began.
    EXPECT_EQ(log_, (std::vector<std::string>{"remover"}));
    // Finishes the first touch, so that the tap below starts a new one under the same default id.
    dispatcher()->dispatchTouch(TouchKind::CANCELLED, Vec2(1, 1));

    log_.clear();
    tap();
    EXPECT_EQ(log_, (std::vector<std::string>{"high:began"}));
}

TEST_F(TouchTest, ClaimingNodeDestroyedMidTouch) {
    Node* doomed = add(scene_, "doomed");
    auto* l = listen(doomed, true, true);
    // Replaces the callback on a listener that is already registered. It logs before removing the
    // node, because the removal takes the listener away with it.
    l->onTouchMoved = [this, doomed](Touch*, Event*) {
        log_.push_back("doomed:moved");
        doomed->removeFromParent();  // destroys it: the last reference
    };
    dispatcher()->dispatchTouch(TouchKind::BEGAN, Vec2(1, 1));
    dispatcher()->dispatchTouch(TouchKind::MOVED, Vec2(2, 2));
    dispatcher()->dispatchTouch(TouchKind::MOVED, Vec2(3, 3));
    dispatcher()->dispatchTouch(TouchKind::ENDED, Vec2(3, 3));
    // The second move and the end find no listener left. The claim made at the beginning does not
    // keep the removed one in play, and no cancelled call is made either.
    EXPECT_EQ(log_, (std::vector<std::string>{"doomed:began", "doomed:moved"}));
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
}

TEST_F(TouchTest, ListenersOfNodesOffStageAreSkipped) {
    Node* node = add(scene_, "node");
    // Holds the node while it has no parent, so that the same node can be put back on stage.
    RefPtr<Node> keep(node);
    listen(node, true, true);
    node->removeFromParentAndCleanup(false);  // off stage, listener kept
    tap();
    EXPECT_TRUE(log_.empty());
    // Adding the node back is enough to bring its listener into use again; it is not registered a
    // second time.
    scene_->addChild(node);
    tap();
    EXPECT_EQ(log_, (std::vector<std::string>{"node:began", "node:ended"}));
    node->removeFromParent();  // with cleanup: the listener goes
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
}

// Uses a fixed priority, so no node is needed, and passes explicit ids to tell two touches apart.
TEST_F(TouchTest, TouchKeepsItsLocations) {
    auto* l = EventListenerTouchOneByOne::create();
    std::vector<Vec2> deltas;
    Vec2 start, previous;
    int id = -1;
    l->onTouchBegan = [&](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) { deltas.push_back(t->getDelta()); };
    l->onTouchEnded = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        id = t->getId();
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    dispatcher()->dispatchTouch(TouchKind::BEGAN, Vec2(100, 200), 3);
    dispatcher()->dispatchTouch(TouchKind::MOVED, Vec2(110, 195), 3);
    dispatcher()->dispatchTouch(TouchKind::MOVED, Vec2(90, 195), 3);
    dispatcher()->dispatchTouch(TouchKind::MOVED, Vec2(0, 0), 4);  // unknown id: ignored
    dispatcher()->dispatchTouch(TouchKind::ENDED, Vec2(95, 190), 3);
    // Each delta is measured from the previous event, not from the start: (110, 195) - (100, 200)
    // is (10, -5), then (90, 195) - (110, 195) is (-20, 0).
    EXPECT_EQ(deltas, (std::vector<Vec2>{Vec2(10, -5), Vec2(-20, 0)}));
    EXPECT_EQ(start, Vec2(100, 200));
    // The touch ended at (95, 190), so its previous location is the last move. The stray move
    // under id 4 left it alone.
    EXPECT_EQ(previous, Vec2(90, 195));
    EXPECT_EQ(id, 3);
    // Once the end has been delivered the dispatcher forgets the touch, and looking it up gives
    // null.
    EXPECT_EQ(dispatcher()->getTouch(3), nullptr);
}

TEST_F(RuntimeTest, KeysReachLiveKeyboardListeners) {
    std::vector<std::string> seen;
    Node* node = Node::create();
    scene_->addChild(node);
    auto* l = EventListenerKeyboard::create();
    l->onKeyReleased = [&](KeyCode key, Event*) {
        seen.push_back(key == KeyCode::BACK ? "back" : key == KeyCode::MENU ? "menu" : "other");
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    // The flag tells a press from a release. Only onKeyReleased is set, so this press leaves no
    // entry.
    dispatcher()->dispatchKey(KeyCode::BACK, true);
    dispatcher()->dispatchKey(KeyCode::BACK, false);
    dispatcher()->dispatchKey(KeyCode::MENU, false);
    // Pausing the node silences its listener without removing it, so the last BACK release is
    // missing from the result.
    node->pause();
    dispatcher()->dispatchKey(KeyCode::BACK, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"back", "menu"}));
}

}  // namespace
}  // namespace engine

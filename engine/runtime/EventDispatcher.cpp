/*
 * Keeps the registered listeners and the touches that are down, and routes input between them.
 * Registration stores the node, priority and registered flag in the listener itself, and
 * unregister undoes this for every removal path. Both dispatch methods take a sorted, retained
 * list from orderedSnapshot, then check each listener again just before calling it, because an
 * earlier handler may have removed or disabled it. For touches, the ids in each listener's
 * claimed_ link a begin to its later moves and its end.
 */
#include "engine/runtime/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/DrawOrder.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

// Listeners may be retained elsewhere and outlive the dispatcher, so their registered flag, node
// and claims are reset here.
EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    registerListener(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    registerListener(listener, nullptr, priority);
}

// A listener has room for one node and one priority, so a second registration is refused until the
// first is removed.
void EventDispatcher::registerListener(EventListener* listener, Node* node, int fixedPriority) {
    if (listener->registered_) {
        log("EventDispatcher: the listener is already registered");
        return;
    }
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = fixedPriority;
    listener->orderAdded_ = ++nextOrder_;
    listeners_.emplace_back(listener);
    if (node) ++nodeCounts_[node];
}

void EventDispatcher::unregister(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    // Held until the bookkeeping below is done; a dispatch in progress holds
    // a reference of its own.
    const RefPtr<EventListener> held = std::move(*it);
    listeners_.erase(it);
    if (listener->node_) {
        // The entry goes with the node's last listener, so that the presence of a key alone means
        // the node has listeners.
        auto count = nodeCounts_.find(listener->node_);
        if (count != nodeCounts_.end() && --count->second <= 0) nodeCounts_.erase(count);
    }
    listener->registered_ = false;
    listener->node_ = nullptr;
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
        static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener && listener->registered_) unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // The count spares nodes without listeners a scan of the whole list, which matters when a
    // large subtree is removed recursively. Matches are collected first because unregister erases
    // from listeners_ and would invalidate the loop.
    if (nodeCounts_.count(node)) {
        std::vector<EventListener*> matching;
        for (const RefPtr<EventListener>& l : listeners_) {
            if (l->node_ == node) matching.push_back(l.get());
        }
        for (EventListener* l : matching) unregister(l);
    }
    if (recursive) {
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    std::vector<EventListener*> matching;
    for (const RefPtr<EventListener>& l : listeners_) {
        if (l->getType() == type) matching.push_back(l.get());
    }
    for (EventListener* l : matching) unregister(l);
}

void EventDispatcher::removeAllEventListeners() {
    // The copy keeps each listener alive and the iteration valid while unregister shrinks
    // listeners_.
    const std::vector<RefPtr<EventListener>> all = listeners_;
    for (const RefPtr<EventListener>& l : all) unregister(l.get());
}

bool EventDispatcher::hasEventListenersForTarget(const Node* node) const {
    return nodeCounts_.count(node) != 0;
}

// The registered flag has to be tested first: removal clears node_, and a removed scene-graph
// listener would otherwise pass for a fixed-priority one, which needs no active node.
bool EventDispatcher::isLive(const EventListener* l) {
    if (!l->registered_ || !l->enabled_) return false;
    return !l->node_ || l->node_->isActive();
}

// Fixed priorities 5, -1, 0 and -3 plus one scene-graph listener come out as -3, -1, the
// scene-graph one, 0, 5. Equal priorities keep their order of addition, because the sorts are
// stable and listeners_ is in that order.
void EventDispatcher::orderedSnapshot(EventListener::Type type, std::vector<RefPtr<EventListener>>* out) {
    out->clear();
    std::vector<EventListener*> before, graph, after;
    for (const RefPtr<EventListener>& held : listeners_) {
        EventListener* l = held.get();
        if (l->getType() != type) continue;
        if (l->node_) {
            graph.push_back(l);
        } else if (l->fixedPriority_ < 0) {
            before.push_back(l);
        } else {
            after.push_back(l);
        }
    }
    const auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->fixedPriority_ < b->fixedPriority_;
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);

    if (!graph.empty()) {
        // Rank nodes by the running scene's draw order; the topmost drawn is
        // asked first. Nodes outside the running scene are left out.
        drawOrder_.clear();
        Scene* scene = Director::getInstance()->getRunningScene();
        if (scene) DrawOrder::collect(scene, &drawOrder_, false);
        // Only nodes with listeners get a rank. With nodes A, B, C drawn in that order and
        // listeners on A and C, the ranks are 0 and 2, so C is asked before A. Without a running
        // scene no node is ranked and the scene-graph listeners all drop out.
        std::unordered_map<const Node*, size_t> rank;
        for (size_t i = 0; i < drawOrder_.size(); ++i) {
            if (nodeCounts_.count(drawOrder_[i])) rank[drawOrder_[i]] = i;
        }
        std::vector<std::pair<size_t, EventListener*>> ranked;
        for (EventListener* l : graph) {
            auto it = rank.find(l->node_);
            if (it != rank.end()) ranked.emplace_back(it->second, l);
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        graph.clear();
        for (const auto& r : ranked) graph.push_back(r.second);
    }

    for (EventListener* l : before) out->emplace_back(l);
    for (EventListener* l : graph) out->emplace_back(l);
    for (EventListener* l : after) out->emplace_back(l);
}

Touch* EventDispatcher::getTouch(int id) const {
    for (const RefPtr<Touch>& t : touches_) {
        if (t->getId() == id) return t.get();
    }
    return nullptr;
}

void EventDispatcher::dispatchTouch(TouchKind kind, const Vec2& location, int id) {
    // This reference keeps the touch alive for the handlers after it leaves touches_ below. An
    // ended or cancelled touch is removed before they run, so getTouch no longer finds it by then.
    RefPtr<Touch> touch(getTouch(id));
    if (kind == TouchKind::BEGAN) {
        // If id 3 begins while it is still down, its claimants first get a complete cancel at the
        // old location, then a new Touch object starts.
        if (touch) dispatchTouch(TouchKind::CANCELLED, touch->getLocation(), id);
        touch.reset(Touch::create(id, location));
        touches_.push_back(touch);
    } else {
        if (!touch) return;
        touch->moveTo(location);
        if (kind == TouchKind::ENDED || kind == TouchKind::CANCELLED) {
            touches_.erase(std::remove(touches_.begin(), touches_.end(), touch), touches_.end());
        }
    }

    std::vector<RefPtr<EventListener>> listeners;
    orderedSnapshot(EventListener::Type::TOUCH_ONE_BY_ONE, &listeners);
    Event event(Event::Type::TOUCH);

    for (const RefPtr<EventListener>& base : listeners) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
        if (kind == TouchKind::BEGAN) {
            if (!isLive(l) || !l->onTouchBegan) continue;
            event.setCurrentTarget(l->node_);
            const bool claimed = l->onTouchBegan(touch.get(), &event);
            // A handler that removed its own listener gets no claim even if it returned true, and
            // the touch is offered to the next listener. Unregistering has already emptied
            // claimed_, and an id added now would linger there.
            if (claimed && l->registered_) {
                l->claimed_.push_back(id);
                if (l->swallowTouches_) break;
            }
        } else {
            // Moves, ends and cancels go to every listener that claimed the
            // touch (a swallowing claim already kept the others out).
            if (!l->registered_ || !l->hasClaimed(id)) continue;
            const bool finishing = kind == TouchKind::ENDED || kind == TouchKind::CANCELLED;
            // The claim is dropped before the liveness test, so a listener whose node is paused
            // misses the call but does not keep the id. A later touch reusing that id would
            // otherwise look claimed.
            if (finishing) l->forget(id);
            if (!isLive(l)) continue;
            event.setCurrentTarget(l->node_);
            const auto& handler = kind == TouchKind::MOVED   ? l->onTouchMoved
                                  : kind == TouchKind::ENDED ? l->onTouchEnded
                                                             : l->onTouchCancelled;
            if (handler) {
                auto call = handler;  // the handler may replace itself
                call(touch.get(), &event);
            }
        }
        if (event.isStopped()) break;
    }
}

void EventDispatcher::cancelAllTouches() {
    // Handlers may change touches_ during the dispatch, so the loop takes the front element anew
    // each time instead of iterating.
    while (!touches_.empty()) {
        RefPtr<Touch> t = touches_.front();
        dispatchTouch(TouchKind::CANCELLED, t->getLocation(), t->getId());
        // Defensive: a handler cannot resurrect the same touch object.
        touches_.erase(std::remove(touches_.begin(), touches_.end(), t), touches_.end());
    }
    // Leftover claims are cleared, so a reused id starts unclaimed.
    for (const RefPtr<EventListener>& l : listeners_) {
        if (l->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
            static_cast<EventListenerTouchOneByOne*>(l.get())->claimed_.clear();
        }
    }
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    std::vector<RefPtr<EventListener>> listeners;
    orderedSnapshot(EventListener::Type::KEYBOARD, &listeners);
    Event event(Event::Type::KEYBOARD);
    for (const RefPtr<EventListener>& base : listeners) {
        auto* l = static_cast<EventListenerKeyboard*>(base.get());
        if (!isLive(l)) continue;
        event.setCurrentTarget(l->node_);
        // Copied, so that a handler assigning a new function to its own listener does not destroy
        // the one running.
        auto handler = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (handler) handler(key, &event);
        if (event.isStopped()) break;
    }
}

}  // namespace engine

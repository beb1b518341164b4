// Delivers touches and keys to listeners.
//
// Order: fixed-priority listeners with a negative priority (lowest first),
// then scene-graph listeners topmost-drawn first (reverse draw order of the
// running scene, global z included), then the other fixed-priority listeners
// (lowest first). Listeners of nodes that are not active (off stage or
// paused) are skipped, as are disabled ones.
//
// One-by-one touches: onTouchBegan is offered in that order until a
// swallowing listener claims the touch (or a handler stops the event); the
// moves, end and cancel of a touch go to the listeners that claimed it.
//
// Handlers may add and remove listeners and nodes freely: a dispatch works on
// a retained snapshot, listeners added meanwhile wait for the next event and
// removed ones are not called again.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/KeyCode.h"
#include "engine/runtime/Touch.h"

namespace engine {

class Node;

enum class TouchKind { BEGAN, MOVED, ENDED, CANCELLED };

class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Both retain the listener; a listener registers once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeEventListenersForType(EventListener::Type type);
    void removeAllEventListeners();

    bool hasEventListenersForTarget(const Node* node) const;
    size_t getListenerCount() const { return listeners_.size(); }

    // Touch entry points, in design points. A touch id that begins again
    // while down is cancelled first; moves and ends of an unknown id are
    // ignored.
    void dispatchTouch(TouchKind kind, const Vec2& location, int id = 0);
    // Cancels every touch that is down (the app went to the background).
    void cancelAllTouches();
    // The touch with that id while it is down, or null.
    Touch* getTouch(int id) const;

    void dispatchKey(KeyCode key, bool pressed);

private:
    void orderedSnapshot(EventListener::Type type, std::vector<RefPtr<EventListener>>* out);
    // Registers (and holds) the listener, for the node (scene-graph
    // priority) or, without a node, at the fixed priority.
    void registerListener(EventListener* listener, Node* node, int fixedPriority);
    void unregister(EventListener* listener);
    static bool isLive(const EventListener* listener);

    std::vector<RefPtr<EventListener>> listeners_;  // in order of addition
    std::unordered_map<const Node*, int> nodeCounts_;
    std::vector<RefPtr<Touch>> touches_;
    unsigned long long nextOrder_ = 0;
    std::vector<Node*> drawOrder_;  // scratch
};

}  // namespace engine

// A listener that follows one touch at a time: onTouchBegan claims a touch by
// returning true, and then only the claiming listeners see its moves, end or
// cancel. A swallowing listener that claims a touch hides it from the
// listeners after it.
#pragma once

#include <functional>
#include <vector>

#include "engine/runtime/EventListener.h"

namespace engine {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // May change while registered; applies from the next event.
    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }

    bool hasClaimed(int touchId) const;

protected:
    friend class Factory;
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}

private:
    friend class EventDispatcher;

    void forget(int touchId);

    bool swallowTouches_ = false;
    std::vector<int> claimed_;
};

}  // namespace engine

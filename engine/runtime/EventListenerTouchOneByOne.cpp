/*
 * Creates touch listeners and searches or prunes claimed_, the ids that EventDispatcher adds when
 * onTouchBegan returns true.
 */
#include "engine/runtime/EventListenerTouchOneByOne.h"

#include <algorithm>

#include "engine/base/Factory.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return Factory::create<EventListenerTouchOneByOne>([](EventListenerTouchOneByOne&) { return true; });
}

bool EventListenerTouchOneByOne::hasClaimed(int touchId) const {
    return std::find(claimed_.begin(), claimed_.end(), touchId) != claimed_.end();
}

// Forgetting an id that was not claimed changes nothing.
void EventListenerTouchOneByOne::forget(int touchId) {
    claimed_.erase(std::remove(claimed_.begin(), claimed_.end(), touchId), claimed_.end());
}

}  // namespace engine

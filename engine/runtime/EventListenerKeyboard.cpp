/*
 * Creates keyboard listeners through Factory, with an initialiser that does nothing and returns
 * true.
 */
#include "engine/runtime/EventListenerKeyboard.h"

#include "engine/base/Factory.h"

namespace engine {

EventListenerKeyboard* EventListenerKeyboard::create() {
    return Factory::create<EventListenerKeyboard>([](EventListenerKeyboard&) { return true; });
}

}  // namespace engine

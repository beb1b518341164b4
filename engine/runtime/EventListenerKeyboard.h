// A listener for key presses and releases.
#pragma once

#include <functional>

#include "engine/runtime/EventListener.h"
#include "engine/runtime/KeyCode.h"

namespace engine {

class Event;

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    // Either function may stay empty and is then skipped. Calling stopPropagation on the event
    // keeps the key from the listeners that come later.
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

protected:
    friend class Factory;
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

}  // namespace engine

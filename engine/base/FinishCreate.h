// The end of a create() factory: runs `init` on a freshly made object, then
// hands the object to the autorelease pool, or destroys it and returns null
// when `init` fails.
#pragma once

namespace engine {

template <class T, class Init>
T* finishCreate(T* object, Init init) {
    if (!init(object)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine

// The one two-phase factory behind every create(): constructs the object,
// runs its init step, and hands it to the current autorelease pool, or
// destroys it and returns null when init fails. Classes keep their
// constructors protected and name Factory a friend:
//
//     class Badge : public engine::Sprite {
//     public:
//         static Badge* create(const std::string& file) {
//             return engine::Factory::create<Badge>(
//                 [&](Badge& b) { return b.initWithFile(file); });
//         }
//     protected:
//         friend class engine::Factory;
//         Badge() = default;
//     };
#pragma once

#include <new>

namespace engine {

class Factory {
public:
    // Constructs a T and runs its init().
    template <class T>
    static T* create() {
        return create<T>([](T& object) { return object.init(); });
    }

    // Constructs a T and runs `init(object)`, which answers whether the
    // object is ready for use.
    template <class T, class Init>
    static T* create(Init&& init) {
        T* object = new (std::nothrow) T();
        if (object == nullptr) return nullptr;
        if (!init(*object)) {
            delete object;
            return nullptr;
        }
        object->autorelease();
        return object;
    }
};

}  // namespace engine

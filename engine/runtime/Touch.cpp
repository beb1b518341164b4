/*
 * Creates touches whose current, previous and start locations coincide, so the delta starts at
 * zero.
 */
#include "engine/runtime/Touch.h"

#include "engine/base/Factory.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location) {
    return Factory::create<Touch>([&](Touch& t) {
        t.id_ = id;
        t.location_ = t.previous_ = t.start_ = location;
        return true;
    });
}

}  // namespace engine

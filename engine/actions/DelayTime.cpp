/*
 * Builds a timed action that adds no update of its own, so only its duration matters.
 */
#include "engine/actions/DelayTime.h"

#include "engine/base/Factory.h"

namespace engine {

DelayTime* DelayTime::create(float duration) {
    return Factory::create<DelayTime>([&](DelayTime& a) { return a.initWithDuration(duration); });
}

}  // namespace engine

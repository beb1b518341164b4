/*
 * A fade with its end opacity fixed at 0, starting from the opacity found at start.
 */
#include "engine/actions/FadeOut.h"

#include "engine/base/Factory.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    return Factory::create<FadeOut>([&](FadeOut& a) { return a.initWithDuration(duration, 0); });
}

}  // namespace engine

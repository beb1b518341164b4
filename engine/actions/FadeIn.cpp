/*
 * A fade with its end opacity fixed at 255, starting from the opacity found at start.
 */
#include "engine/actions/FadeIn.h"

#include "engine/base/Factory.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    return Factory::create<FadeIn>([&](FadeIn& a) { return a.initWithDuration(duration, 255); });
}

}  // namespace engine

#include "engine/actions/FadeIn.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn(duration);
    a->autorelease();
    return a;
}

}  // namespace engine

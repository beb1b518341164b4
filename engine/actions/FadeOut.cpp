#include "engine/actions/FadeOut.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut(duration);
    a->autorelease();
    return a;
}

}  // namespace engine

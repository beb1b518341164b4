#include "engine/actions/CallFuncN.h"

namespace engine {

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    auto* a = new CallFuncN(std::move(function));
    a->autorelease();
    return a;
}

void CallFuncN::update(float t) {
    (void)t;
    if (function_ && target_) function_(target_);
}

}  // namespace engine

/*
 * Passes the current target to a stored callable on update; without a callable or a target the
 * update does nothing.
 */
#include "engine/actions/CallFuncN.h"

#include "engine/base/Factory.h"

namespace engine {

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return Factory::create<CallFuncN>([&](CallFuncN& a) {
        a.function_ = std::move(function);
        return true;
    });
}

void CallFuncN::update(float t) {
    (void)t;
    if (function_ && target_) function_(target_);
}

}  // namespace engine

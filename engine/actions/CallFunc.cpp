/*
 * Stores a callable and invokes it on update, whatever the progress; an empty function is skipped
 * rather than called.
 */
#include "engine/actions/CallFunc.h"

#include "engine/base/Factory.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    return Factory::create<CallFunc>([&](CallFunc& a) {
        a.function_ = std::move(function);
        return true;
    });
}

void CallFunc::update(float t) {
    (void)t;
    if (function_) function_();
}

}  // namespace engine

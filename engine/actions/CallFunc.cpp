#include "engine/actions/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* a = new CallFunc(std::move(function));
    a->autorelease();
    return a;
}

void CallFunc::update(float t) {
    (void)t;
    if (function_) function_();
}

}  // namespace engine

#include "engine/actions/Repeat.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) return nullptr;
    auto* r = new Repeat(action, times);
    r->autorelease();
    return r;
}

void Repeat::startWithTarget(Node* target) {
    CompositeAction::startWithTarget(target);
    done_ = 0;
    innerRunning_ = false;
    if (times_ > 0) {
        inner_->startWithTarget(target);
        innerRunning_ = true;
    }
}

void Repeat::stop() {
    stopChild(inner_.get(), &innerRunning_);
    CompositeAction::stop();
}

void Repeat::step(float dt) {
    elapsed_ += dt;
    double time = dt;
    // Rounds of a zero-duration action all run in this step; `times_` bounds it.
    while (target_ && done_ < times_) {
        if (!runChild(inner_.get(), &innerRunning_, &time)) return;
        ++done_;
    }
}

}  // namespace engine

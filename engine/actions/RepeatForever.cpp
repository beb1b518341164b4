#include "engine/actions/RepeatForever.h"

#include <limits>

namespace engine {

RepeatForever::RepeatForever(FiniteTimeAction* action)
    : CompositeAction(std::numeric_limits<double>::infinity()), inner_(action) {}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever(action);
    r->autorelease();
    return r;
}

void RepeatForever::startWithTarget(Node* target) {
    CompositeAction::startWithTarget(target);
    inner_->startWithTarget(target);
    innerRunning_ = true;
}

void RepeatForever::stop() {
    stopChild(inner_.get(), &innerRunning_);
    CompositeAction::stop();
}

void RepeatForever::step(float dt) {
    elapsed_ += dt;
    double time = dt;
    const bool instant = inner_->getDuration() <= kTolerance;
    while (target_) {
        if (!runChild(inner_.get(), &innerRunning_, &time)) return;
        // Restart now so the next round begins from this frame's state; only
        // step it again when real time is left over.
        inner_->startWithTarget(target_);
        innerRunning_ = true;
        if (instant || time <= kTolerance) return;
    }
}

}  // namespace engine

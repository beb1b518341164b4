#include "engine/actions/RepeatForever.h"

#include <limits>

#include "engine/base/Factory.h"

namespace engine {

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    return Factory::create<RepeatForever>([&](RepeatForever& r) { return r.initWithAction(action); });
}

bool RepeatForever::initWithAction(FiniteTimeAction* action) {
    if (!action) return false;
    inner_.reset(action);
    return CompositeAction::initWithDuration(std::numeric_limits<double>::infinity());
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
    const bool instant = inner_->getDuration() <= kTimeTolerance;
    while (target_) {
        if (!runChild(inner_.get(), &innerRunning_, &time)) return;
        // Restart now so the next round begins from this frame's state; only
        // step it again when real time is left over.
        inner_->startWithTarget(target_);
        innerRunning_ = true;
        if (instant || time <= kTimeTolerance) return;
    }
}

}  // namespace engine

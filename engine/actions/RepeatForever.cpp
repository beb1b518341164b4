#include "engine/actions/RepeatForever.h"

#include <limits>

namespace engine {

RepeatForever::RepeatForever(FiniteTimeAction* action)
    : ActionInterval(std::numeric_limits<double>::infinity()), inner_(action) {}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever(action);
    r->autorelease();
    return r;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
    innerRunning_ = true;
}

void RepeatForever::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    elapsed_ += dt;
    double feed = dt;
    const bool instant = inner_->getDuration() <= kTolerance;
    while (target_) {
        if (!innerRunning_) {
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
        inner_->step(static_cast<float>(feed));
        if (!target_) return;
        if (!inner_->isDone()) return;
        feed = inner_->getLeftover();
        inner_->stop();
        innerRunning_ = false;
        // Restart now so the next round begins from this frame's state; only
        // step it again when real time is left over.
        inner_->startWithTarget(target_);
        innerRunning_ = true;
        if (instant || feed <= kTolerance) return;
    }
}

}  // namespace engine

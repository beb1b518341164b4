#include "engine/actions/Repeat.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) return nullptr;
    auto* r = new Repeat(action, times);
    r->autorelease();
    return r;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    innerRunning_ = false;
    if (times_ > 0) {
        inner_->startWithTarget(target);
        innerRunning_ = true;
    }
}

void Repeat::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

void Repeat::step(float dt) {
    elapsed_ += dt;
    double feed = dt;
    // Rounds of a zero-duration action all run in this step; `times_` bounds it.
    while (target_ && done_ < times_) {
        if (!innerRunning_) {
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
        inner_->step(static_cast<float>(feed));
        if (!target_) return;
        if (!inner_->isDone()) return;
        feed = inner_->getLeftover();
        innerRunning_ = false;
        inner_->stop();
        ++done_;
    }
}

void Repeat::update(float t) {
    const double wanted = t * duration_;
    if (wanted > elapsed_) step(static_cast<float>(wanted - elapsed_));
}

}  // namespace engine

/*
 * Drives one child through a fixed number of rounds. Starting resets the round count and starts
 * the child; each step then feeds it time and counts the rounds it finishes, and that count
 * decides when the whole is done.
 */
#include "engine/actions/Repeat.h"

#include "engine/base/Factory.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    return Factory::create<Repeat>([&](Repeat& r) { return r.initWithAction(action, times); });
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    if (!action) return false;
    inner_.reset(action);
    times_ = times;
    return CompositeAction::initWithDuration(static_cast<double>(action->getDuration()) * times);
}

void Repeat::startWithTarget(Node* target) {
    CompositeAction::startWithTarget(target);
    done_ = 0;
    innerRunning_ = false;
    // With zero rounds the child is not started and isDone() holds at once.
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
        // A 1 s child fed 2.5 s in one step finishes two rounds and, if a third is due, starts it
        // with 0.5 s.
        if (!runChild(inner_.get(), &innerRunning_, &time)) return;
        ++done_;
    }
}

}  // namespace engine

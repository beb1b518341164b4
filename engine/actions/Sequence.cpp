/*
 * Runs its children in order, with an index for the current one and a flag telling whether it was
 * started. Each step feeds time to that child and moves on while children finish; the sequence is
 * done once the index passes the last, so an empty one is done at once.
 */
#include "engine/actions/Sequence.h"

#include "engine/base/Factory.h"

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return Factory::create<Sequence>([&](Sequence& s) { return s.initWithActions(actions); });
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    double duration = 0.0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        actions_.emplace_back(a);
        duration += a->getDuration();
    }
    return CompositeAction::initWithDuration(duration);
}

void Sequence::startWithTarget(Node* target) {
    CompositeAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    if (!actions_.empty()) {
        actions_[0]->startWithTarget(target);
        currentStarted_ = true;
    }
}

void Sequence::stop() {
    // After the last child the index is out of range, and no child is left to stop.
    if (current_ < actions_.size()) stopChild(actions_[current_].get(), &currentStarted_);
    CompositeAction::stop();
}

bool Sequence::isDone() const {
    return current_ >= actions_.size();
}

void Sequence::step(float dt) {
    elapsed_ += dt;
    double time = dt;
    while (target_ && current_ < actions_.size()) {
        // With children of 1 s and 2 s, a step of 1.5 s ends the first and hands 0.5 s to the
        // second.
        if (!runChild(actions_[current_].get(), &currentStarted_, &time)) return;
        // runChild() has cleared the started flag, so the next child is started before it is fed.
        ++current_;
    }
}

}  // namespace engine

#include "engine/actions/Sequence.h"

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> kept;
    double duration = 0.0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        kept.emplace_back(a);
        duration += a->getDuration();
    }
    auto* s = new Sequence(std::move(kept), duration);
    s->autorelease();
    return s;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    if (!actions_.empty()) {
        actions_[0]->startWithTarget(target);
        currentStarted_ = true;
    }
}

void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) {
        currentStarted_ = false;
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

bool Sequence::isDone() const {
    return current_ >= actions_.size();
}

void Sequence::step(float dt) {
    elapsed_ += dt;
    double feed = dt;
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_].get();
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        a->step(static_cast<float>(feed));
        // A callback of the child may have stopped this sequence.
        if (!target_) return;
        if (!a->isDone()) return;
        feed = a->getLeftover();
        currentStarted_ = false;
        a->stop();
        ++current_;
    }
}

void Sequence::update(float t) {
    const double wanted = t * duration_;
    if (wanted > elapsed_) step(static_cast<float>(wanted - elapsed_));
}

}  // namespace engine

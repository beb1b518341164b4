/*
 * Runs several actions at once on one node. Setup keeps the non-null actions and takes the longest
 * duration; a start launches them all, and each step advances those still running and stops the
 * ones that report done.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

#include "engine/base/Factory.h"

namespace engine {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return Factory::create<Spawn>([&](Spawn& s) { return s.initWithActions(actions); });
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    double duration = 0.0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        actions_.emplace_back(a);
        duration = std::max(duration, static_cast<double>(a->getDuration()));
    }
    // All flags start false, so isDone() is true until startWithTarget() sets them.
    running_.assign(actions_.size(), false);
    return CompositeAction::initWithDuration(duration);
}

void Spawn::startWithTarget(Node* target) {
    CompositeAction::startWithTarget(target);
    for (size_t i = 0; i < actions_.size(); ++i) {
        actions_[i]->startWithTarget(target);
        running_[i] = true;
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (running_[i]) {
            // Cleared before the call, so a nested stop() does not stop this child again.
            running_[i] = false;
            actions_[i]->stop();
        }
    }
    CompositeAction::stop();
}

bool Spawn::isDone() const {
    return std::none_of(running_.begin(), running_.end(), [](bool r) { return r; });
}

void Spawn::step(float dt) {
    elapsed_ += dt;
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (!running_[i]) continue;
        FiniteTimeAction* a = actions_[i].get();
        a->step(dt);
        // The child's step may have cleared target_; nothing more is touched then.
        if (!target_) return;
        if (a->isDone()) {
            running_[i] = false;
            a->stop();
        }
    }
}

}  // namespace engine

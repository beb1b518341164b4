/*
 * Clears the elapsed time at each start and reports the surplus once done: 1.25 s fed to a 1 s
 * action leaves 0.25 s.
 */
#include "engine/actions/FiniteTimeAction.h"

namespace engine {

double FiniteTimeAction::getLeftover() const {
    if (!isDone()) return 0.0;
    const double left = elapsed_ - duration_;
    return left > 0.0 ? left : 0.0;
}

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
}

}  // namespace engine

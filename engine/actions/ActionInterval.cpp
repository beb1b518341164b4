/*
 * Turns elapsed time into bounded progress for update and decides when an interval action is
 * finished.
 */
#include "engine/actions/ActionInterval.h"

namespace engine {

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    update(progress());
}

bool ActionInterval::isDone() const {
    return elapsed_ >= duration_ - kTimeTolerance;
}

float ActionInterval::progress() const {
    // A zero duration returns here at elapsed 0, before the division.
    if (elapsed_ >= duration_ - kTimeTolerance) return 1.0f;
    const double t = elapsed_ / duration_;
    return static_cast<float>(t < 0.0 ? 0.0 : t);
}

}  // namespace engine

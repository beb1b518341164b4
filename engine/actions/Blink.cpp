/*
 * Derives visibility from progress alone, so the frame rate does not shift the rhythm. The
 * visibility read at start is put back at full progress and on stop.
 */
#include "engine/actions/Blink.h"

#include <cmath>

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

Blink* Blink::create(float duration, int times) {
    return Factory::create<Blink>([&](Blink& a) { return a.initWithDuration(duration, times); });
}

bool Blink::initWithDuration(float duration, int times) {
    // At least one cycle, which keeps the division in update() away from zero.
    times_ = times < 1 ? 1 : times;
    return ActionInterval::initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Each cycle: hidden for the first half, shown for the second.
    const float slice = 1.0f / times_;
    // With two cycles a slice is 0.5: t = 0.6 leaves 0.1, hidden; t = 0.8 leaves 0.3, above 0.25,
    // shown.
    const float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2.0f);
}

}  // namespace engine

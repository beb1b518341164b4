/*
 * Works out the signed turn once at start, then interpolates along it.
 */
#include "engine/actions/RotateTo.h"

#include <cmath>

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

RotateTo* RotateTo::create(float duration, float degrees) {
    return Factory::create<RotateTo>([&](RotateTo& a) {
        a.endAngle_ = degrees;
        return a.initWithDuration(duration);
    });
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startAngle_ = std::fmod(target->getRotation(), 360.0f);
    // fmod keeps the sign and leaves less than a full turn either way, so one correction of 360 is
    // enough. From 350 to 10 the difference is -340, which becomes 20.
    diff_ = std::fmod(endAngle_ - startAngle_, 360.0f);
    if (diff_ > 180.0f) diff_ -= 360.0f;
    if (diff_ < -180.0f) diff_ += 360.0f;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(startAngle_ + diff_ * t);
}

}  // namespace engine

/*
 * Adds a share of the turn to the rotation read at start. Both factories store the angles as a
 * vector, and a flag picks the setter that update() uses.
 */
#include "engine/actions/RotateBy.h"

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float degrees) {
    // The flat form carries its angle in z; x and y stay unused.
    return Factory::create<RotateBy>(
        [&](RotateBy& a) { return a.initWithDuration(duration, Vec3(0, 0, degrees), false); });
}

RotateBy* RotateBy::create(float duration, const Vec3& degrees) {
    return Factory::create<RotateBy>(
        [&](RotateBy& a) { return a.initWithDuration(duration, degrees, true); });
}

bool RotateBy::initWithDuration(float duration, const Vec3& degrees, bool is3D) {
    delta_ = degrees;
    is3D_ = is3D;
    return ActionInterval::initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation3D();
}

void RotateBy::update(float t) {
    if (!target_) return;
    if (is3D_) {
        target_->setRotation3D(start_ + delta_ * t);
    } else {
        // Starts from the z angle alone: 30 degrees with a turn of 90 gives 75 at t = 0.5.
        target_->setRotation(start_.z + delta_.z * t);
    }
}

}  // namespace engine

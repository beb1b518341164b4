#include "engine/actions/RotateBy.h"

#include "engine/scene/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy(duration, Vec3(0, 0, degrees), false);
    a->autorelease();
    return a;
}

RotateBy* RotateBy::create(float duration, const Vec3& degrees) {
    auto* a = new RotateBy(duration, degrees, true);
    a->autorelease();
    return a;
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
        target_->setRotation(start_.z + delta_.z * t);
    }
}

}  // namespace engine

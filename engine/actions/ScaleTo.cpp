/*
 * Interpolates x and y scale separately from the values read at start to the stored end values,
 * which a derived action may set after the base start.
 */
#include "engine/actions/ScaleTo.h"

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return Factory::create<ScaleTo>([&](ScaleTo& a) { return a.initWithDuration(duration, scaleX, scaleY); });
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    endScaleX_ = scaleX;
    endScaleY_ = scaleY;
    return ActionInterval::initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startScaleX_ = target->getScaleX();
    startScaleY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // Writes the end values themselves, since the interpolation can miss them by a rounding error.
    if (t >= 1.0f) {
        target_->setScale(endScaleX_, endScaleY_);
        return;
    }
    // A scale going from 1 to 3 stands at 1.5 when t = 0.25.
    target_->setScale(startScaleX_ + (endScaleX_ - startScaleX_) * t,
                      startScaleY_ + (endScaleY_ - startScaleY_) * t);
}

}  // namespace engine

/*
 * Turns the factors into end scales at start, when the node's own scale is known, and leaves the
 * interpolation to ScaleTo.
 */
#include "engine/actions/ScaleBy.h"

#include "engine/base/Factory.h"

namespace engine {

ScaleBy* ScaleBy::create(float duration, float factor) {
    return create(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return Factory::create<ScaleBy>([&](ScaleBy& a) {
        a.factorX_ = factorX;
        a.factorY_ = factorY;
        return a.initWithDuration(duration, 1.0f, 1.0f);
    });
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Needs the start scale the base has just read: 2 with a factor of 1.5 ends at 3.
    endScaleX_ = startScaleX_ * factorX_;
    endScaleY_ = startScaleY_ * factorY_;
}

}  // namespace engine

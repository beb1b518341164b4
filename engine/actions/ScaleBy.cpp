#include "engine/actions/ScaleBy.h"

namespace engine {

ScaleBy* ScaleBy::create(float duration, float factor) {
    return create(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* a = new ScaleBy(duration, factorX, factorY);
    a->autorelease();
    return a;
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endScaleX_ = startScaleX_ * factorX_;
    endScaleY_ = startScaleY_ * factorY_;
}

}  // namespace engine

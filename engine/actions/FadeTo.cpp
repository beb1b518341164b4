/*
 * Interpolates opacity linearly from the value read at each start, so a repeated run begins from
 * the opacity the node has then.
 */
#include "engine/actions/FadeTo.h"

#include <cmath>

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return Factory::create<FadeTo>([&](FadeTo& a) { return a.initWithDuration(duration, opacity); });
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    toOpacity_ = opacity;
    return ActionInterval::initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromOpacity_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // From 200 to 100, t = 0.25 gives 175. lround then picks the nearest step, where a plain cast
    // would cut the fraction off.
    const float value = fromOpacity_ + (static_cast<float>(toOpacity_) - fromOpacity_) * t;
    target_->setOpacity(static_cast<uint8_t>(std::lround(value)));
}

}  // namespace engine

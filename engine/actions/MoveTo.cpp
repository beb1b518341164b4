/*
 * Begins with a zero delta and replaces it at start with the distance to the stored end point;
 * MoveBy does the stepping.
 */
#include "engine/actions/MoveTo.h"

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return Factory::create<MoveTo>([&](MoveTo& a) {
        a.endPosition_ = position;
        return a.initWithDuration(duration, Vec2());
    });
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = endPosition_ - target->getPosition();
}

}  // namespace engine

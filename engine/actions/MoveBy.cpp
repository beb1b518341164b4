/*
 * Sets the position from a start point, the delta and the progress. The start point shifts with
 * outside moves, which lets several moves share a node.
 */
#include "engine/actions/MoveBy.h"

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return Factory::create<MoveBy>([&](MoveBy& a) { return a.initWithDuration(duration, delta); });
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
    delta_ = delta;
    return ActionInterval::initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = previousPosition_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Carry over whatever moved the node since the last step.
    startPosition_ += target_->getPosition() - previousPosition_;
    // With start 0 and delta 100, t = 0.5 gives 50. If a drag then adds 10, start becomes 10 and t
    // = 0.6 gives 70.
    const Vec2 position = startPosition_ + delta_ * t;
    target_->setPosition(position);
    // Remembers its own write, or the next step would count it as an outside move.
    previousPosition_ = position;
}

}  // namespace engine

/*
 * Writes the stored position to the target on update, ignoring progress; without a target it does
 * nothing.
 */
#include "engine/actions/Place.h"

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

Place* Place::create(const Vec2& position) {
    return Factory::create<Place>([&](Place& a) {
        a.position_ = position;
        return true;
    });
}

void Place::update(float t) {
    (void)t;
    if (target_) target_->setPosition(position_);
}

}  // namespace engine

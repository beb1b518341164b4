#include "engine/actions/Place.h"

#include "engine/scene/Node.h"

namespace engine {

Place* Place::create(const Vec2& position) {
    auto* a = new Place(position);
    a->autorelease();
    return a;
}

void Place::update(float t) {
    (void)t;
    if (target_) target_->setPosition(position_);
}

}  // namespace engine

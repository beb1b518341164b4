#include "engine/actions/ActionInstant.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    elapsed_ += dt;
    if (done_) return;
    // Done before applying, so an update that stops this action (removing
    // its node, say) leaves it in a finished state.
    done_ = true;
    update(1.0f);
}

}  // namespace engine

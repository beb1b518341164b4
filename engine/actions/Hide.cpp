#include "engine/actions/Hide.h"

#include "engine/scene/Node.h"

namespace engine {

Hide* Hide::create() {
    auto* a = new Hide();
    a->autorelease();
    return a;
}

void Hide::update(float t) {
    (void)t;
    if (target_) target_->setVisible(false);
}

}  // namespace engine

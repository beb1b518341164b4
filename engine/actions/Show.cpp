#include "engine/actions/Show.h"

#include "engine/scene/Node.h"

namespace engine {

Show* Show::create() {
    auto* a = new Show();
    a->autorelease();
    return a;
}

void Show::update(float t) {
    (void)t;
    if (target_) target_->setVisible(true);
}

}  // namespace engine

/*
 * Makes the target invisible on update, whatever the progress value; without a target it does
 * nothing.
 */
#include "engine/actions/Hide.h"

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

Hide* Hide::create() {
    return Factory::create<Hide>([](Hide&) { return true; });
}

void Hide::update(float t) {
    (void)t;
    if (target_) target_->setVisible(false);
}

}  // namespace engine

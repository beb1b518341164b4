/*
 * Sets the target node visible on each update, ignoring the progress value passed in.
 */
#include "engine/actions/Show.h"

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

Show* Show::create() {
    return Factory::create<Show>([](Show&) { return true; });
}

void Show::update(float t) {
    (void)t;
    if (target_) target_->setVisible(true);
}

}  // namespace engine

#include "engine/actions/RemoveSelf.h"

#include "engine/scene/Node.h"

namespace engine {

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf(cleanup);
    a->autorelease();
    return a;
}

void RemoveSelf::update(float t) {
    (void)t;
    // The action manager keeps the node alive until this step is over.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine

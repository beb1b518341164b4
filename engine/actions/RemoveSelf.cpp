#include "engine/actions/RemoveSelf.h"

#include "engine/base/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return Factory::create<RemoveSelf>([&](RemoveSelf& a) {
        a.cleanup_ = cleanup;
        return true;
    });
}

void RemoveSelf::update(float t) {
    (void)t;
    // The action manager keeps the node alive until this step is over.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine

#include "engine/base/Ref.h"

#include <cstdlib>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    ++referenceCount_;
}

void Ref::release() {
    if (referenceCount_ == 0) {
        // Releasing a dead object means memory is already corrupt; stop here
        // rather than free it twice.
        log("Ref::release on an object without references");
        std::abort();
    }
    if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

}  // namespace engine

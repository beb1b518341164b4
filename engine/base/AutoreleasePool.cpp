/*
 * Queues pointers without retaining them and gives each entry one release when cleared.
 */
#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

AutoreleasePool* AutoreleasePool::getInstance() {
    // Never deleted, so it stays usable in static objects' destructors.
    static AutoreleasePool* pool = new AutoreleasePool();
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    if (object) objects_.push_back(object);
}

void AutoreleasePool::clear() {
    if (objects_.empty()) return;
    // The two buffers trade places so that neither reallocates once warm.
    draining_.swap(objects_);
    // Destructors run here may call addObject(); that grows objects_, not the vector being
    // iterated.
    for (Ref* object : draining_) object->release();
    draining_.clear();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine

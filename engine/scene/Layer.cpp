/*
 * Builds a node whose init() calls coverWindow() once the base has succeeded.
 */
#include "engine/scene/Layer.h"

#include "engine/base/Factory.h"

namespace engine {

Layer* Layer::create() {
    return Factory::create<Layer>();
}

bool Layer::init() {
    if (!Node::init()) return false;
    coverWindow();
    return true;
}

}  // namespace engine

/*
 * Creates scenes through the factory and sizes them once the base node is initialised.
 */
#include "engine/scene/Scene.h"

#include "engine/base/Factory.h"

namespace engine {

Scene* Scene::create() {
    return Factory::create<Scene>();
}

bool Scene::init() {
    if (!Node::init()) return false;
    coverWindow();
    return true;
}

}  // namespace engine

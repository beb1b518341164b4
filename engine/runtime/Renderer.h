// What the Director draws the running scene with, when one is attached.
// The scene graph knows nothing of drawing; a renderer walks the scene itself
// (see engine/scene/DrawOrder.h for the order).
#pragma once

namespace engine {

class Scene;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(Scene* scene) = 0;
};

}  // namespace engine

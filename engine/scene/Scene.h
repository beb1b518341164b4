// The root of what is on screen: the Director runs one scene at a time. A
// scene covers the window (its content size is the window size) and its
// position places its lower-left corner.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    friend class Factory;
    Scene() = default;
};

}  // namespace engine

// A full-window container: its content size is the window size and its
// position places its lower-left corner.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    friend class Factory;
    Layer() = default;
};

}  // namespace engine

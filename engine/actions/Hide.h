// Hides its node.
#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

// Stores nothing about the earlier visibility, so it has nothing to restore on stop.
class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;

protected:
    friend class Factory;
    Hide() = default;
};

}  // namespace engine

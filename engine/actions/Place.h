// Puts a node at a position at once.
#pragma once

#include "engine/actions/ActionInstant.h"
#include "engine/base/Vec2.h"

namespace engine {

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;

protected:
    friend class Factory;
    Place() = default;

private:
    Vec2 position_;
};

}  // namespace engine

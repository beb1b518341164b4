// Turns a node to an angle (degrees, clockwise) the short way round.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    friend class Factory;
    RotateTo() = default;

private:
    float endAngle_ = 0.0f;
    float startAngle_ = 0.0f;
    float diff_ = 0.0f;
};

}  // namespace engine

// Turns a node to an angle (degrees, clockwise) the short way round.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo(float duration, float degrees) : ActionInterval(duration), endAngle_(degrees) {}

    float endAngle_;
    float startAngle_ = 0.0f;
    float diff_ = 0.0f;
};

}  // namespace engine

// Turns a node by an angle (degrees, clockwise) over a duration; the 3D form
// turns about the x, y and z axes.
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Vec3.h"

namespace engine {

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    static RotateBy* create(float duration, const Vec3& degrees);

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    friend class Factory;
    RotateBy() = default;
    bool initWithDuration(float duration, const Vec3& degrees, bool is3D);

private:
    Vec3 delta_;
    Vec3 start_;
    bool is3D_ = false;
};

}  // namespace engine

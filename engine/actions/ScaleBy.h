// Multiplies a node's x and y scale by factors over a duration.
#pragma once

#include "engine/actions/ScaleTo.h"

namespace engine {

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);

    void startWithTarget(Node* target) override;

protected:
    friend class Factory;
    ScaleBy() = default;

private:
    float factorX_ = 1.0f;
    float factorY_ = 1.0f;
};

}  // namespace engine

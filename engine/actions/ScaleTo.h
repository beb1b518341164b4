// Scales a node to the given x and y scale over a duration.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    friend class Factory;
    ScaleTo() = default;
    bool initWithDuration(float duration, float scaleX, float scaleY);

    float endScaleX_ = 1.0f;
    float endScaleY_ = 1.0f;
    float startScaleX_ = 1.0f;
    float startScaleY_ = 1.0f;
};

}  // namespace engine

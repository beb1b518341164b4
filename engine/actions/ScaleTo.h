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
    ScaleTo(float duration, float scaleX, float scaleY)
        : ActionInterval(duration), endScaleX_(scaleX), endScaleY_(scaleY) {}

    float endScaleX_;
    float endScaleY_;
    float startScaleX_ = 1.0f;
    float startScaleY_ = 1.0f;
};

}  // namespace engine

// Changes a node's opacity to a value over a duration.
#pragma once

#include <cstdint>

#include "engine/actions/ActionInterval.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    friend class Factory;
    FadeTo() = default;
    bool initWithDuration(float duration, uint8_t opacity);

    uint8_t toOpacity_ = 255;
    uint8_t fromOpacity_ = 255;
};

}  // namespace engine

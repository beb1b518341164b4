// An action spread over its duration: each step adds dt to the elapsed time
// and applies update(elapsed / duration). It reaches its end state, and is
// done, on the first step at which elapsed ≥ duration − 1 µs.
#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
public:
    void step(float dt) override;
    bool isDone() const override;

protected:
    ActionInterval() = default;

    // Progress in [0, 1] for the current elapsed time.
    float progress() const;
};

}  // namespace engine

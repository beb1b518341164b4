// An action with a duration. It keeps the time fed to it, so that when it
// ends mid-frame the leftover time can flow into what follows (the next
// action of a sequence, the next round of a repeat).
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Timing.h"

namespace engine {

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return static_cast<float>(duration_); }
    double getElapsed() const { return elapsed_; }
    // Time fed beyond the duration once done (0 before).
    double getLeftover() const;

    void startWithTarget(Node* target) override;

protected:
    FiniteTimeAction() = default;
    // Sets the duration (negative counts as 0).
    bool initWithDuration(double duration) {
        duration_ = duration < 0.0 ? 0.0 : duration;
        return true;
    }

    double duration_ = 0.0;
    double elapsed_ = 0.0;
};

}  // namespace engine

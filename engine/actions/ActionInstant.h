// An action without duration: its first step applies it and it is done; the
// whole dt of that step is left over for what follows.
#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    ActionInstant() = default;

private:
    bool done_ = false;
};

}  // namespace engine

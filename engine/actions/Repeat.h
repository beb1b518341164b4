// Runs an action a number of times; each round starts afresh and the
// leftover time of one round flows into the next.
#pragma once

#include "engine/actions/CompositeAction.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Repeat : public CompositeAction {
public:
    // Null for a null action.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return done_ >= times_; }

    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

protected:
    friend class Factory;
    Repeat() = default;
    bool initWithAction(FiniteTimeAction* action, unsigned int times);

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned int times_ = 0;
    unsigned int done_ = 0;
    bool innerRunning_ = false;
};

}  // namespace engine

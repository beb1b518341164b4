// Runs an action again and again until stopped; the leftover time of one
// round flows into the next. An action without duration runs once per frame.
#pragma once

#include "engine/actions/CompositeAction.h"
#include "engine/base/RefPtr.h"

namespace engine {

class RepeatForever : public CompositeAction {
public:
    // Null for a null action.
    static RepeatForever* create(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

protected:
    friend class Factory;
    RepeatForever() = default;
    bool initWithAction(FiniteTimeAction* action);

private:
    RefPtr<FiniteTimeAction> inner_;
    bool innerRunning_ = false;
};

}  // namespace engine

// Runs actions side by side; done when the longest is.
#pragma once

#include <vector>

#include "engine/actions/CompositeAction.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Spawn : public CompositeAction {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

private:
    Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, double duration)
        : CompositeAction(duration), actions_(std::move(actions)), running_(actions_.size(), false) {}

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> running_;
};

}  // namespace engine

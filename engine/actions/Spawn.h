// Runs actions side by side; done when the longest is.
#pragma once

#include <vector>

#include "engine/actions/CompositeAction.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Spawn : public CompositeAction {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    // Packs the arguments into a vector for the overload above, so null entries are skipped here
    // too.
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

protected:
    friend class Factory;
    Spawn() = default;
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

private:
    // Holds a reference to each child for the life of the group.
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // Parallel to actions_: entry i is true from the start until child i finishes or the group
    // stops.
    std::vector<bool> running_;
};

}  // namespace engine

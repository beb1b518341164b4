// Runs actions one after another. When one ends mid-frame its leftover time
// flows into the next, and zero-duration actions finish within the same step,
// so a sequence's timing is exact to the frame. Null entries are skipped:
// Sequence::create(a, b, c) or Sequence::create(a, b, c, nullptr).
#pragma once

#include <vector>

#include "engine/actions/CompositeAction.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Sequence : public CompositeAction {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

    size_t getActionCount() const { return actions_.size(); }

protected:
    friend class Factory;
    Sequence() = default;
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

}  // namespace engine

// Base of the actions that drive other actions on their own target (sequence,
// spawn, repeats). It starts, feeds and stops its children so that a child
// ending mid-frame hands its leftover time on, and it notices when a child's
// callback stopped this action in the middle of a step.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class CompositeAction : public ActionInterval {
public:
    // Advances to progress t, forward only: steps by the time between the
    // elapsed time and t × duration (nothing for an endless action).
    void update(float t) override;

protected:
    CompositeAction() = default;

    // Feeds *time seconds to `child`, starting it on the target first unless
    // *running. True when the child finished within that time: it is then
    // stopped, *running is false and *time holds the time it left over. False
    // while it runs on, or when a callback of the child stopped this action.
    // (Inline: it runs for every child of every composite on every frame.)
    bool runChild(FiniteTimeAction* child, bool* running, double* time) {
        if (!*running) {
            child->startWithTarget(target_);
            *running = true;
        }
        child->step(static_cast<float>(*time));
        if (!target_) return false;
        if (!child->isDone()) return false;
        *time = child->getLeftover();
        stopChild(child, running);
        return true;
    }
    // Stops `child` when it runs.
    static void stopChild(FiniteTimeAction* child, bool* running) {
        if (!*running) return;
        *running = false;
        child->stop();
    }
};

}  // namespace engine

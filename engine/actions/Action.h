// Base of every action: something that changes a node over time.
//
// An action runs on one target node, started by the action manager (through
// Node::runAction) with startWithTarget, advanced by step(dt) once per frame
// while its node is active, and stopped when done or removed. stop() clears
// the target, so composite actions can tell that a child's callback stopped
// them mid-step.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    // Idempotent; clears the target.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies the state at progress t in [0, 1].
    virtual void update(float t);
    virtual bool isDone() const { return true; }

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;

private:
    int tag_ = INVALID_TAG;
};

}  // namespace engine

// Runs the actions of every node. A running action retains its target, so a
// node lives while it has actions; an action stops and lets go of it when it
// is done or removed. Actions of a node that is not active (off stage or
// paused) wait. Actions started during a frame first advance in the next one.
//
// Safe against callbacks that remove their own target or stop any actions:
// removal only marks an action; its references are dropped after the frame's
// pass (or, between frames, at the next update).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/RefPtr.h"

namespace engine {

class Action;
class Node;
class Scheduler;

class ActionManager {
public:
    // `frames` (optional) supplies the frame stamp; without it every update()
    // begins a frame of its own.
    explicit ActionManager(const Scheduler* frames = nullptr);
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target`. An action already running is refused.
    void addAction(Action* action, Node* target);

    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const { return entries_.size() - deadCount_; }

    void update(float dt);
    // Drops the references of removed actions now (between frames only).
    void purge();

private:
    struct Entry {
        RefPtr<Node> target;
        RefPtr<Action> action;  // released before its target
        uint64_t startStamp;
        bool dead;
    };

    uint64_t currentStamp() const;
    void kill(size_t index, bool stopAction);
    // Stops and removes the target's actions of the tag: the first only, or all.
    void removeByTag(int tag, Node* target, bool all);

    const Scheduler* frames_;
    uint64_t ownStamp_ = 0;
    std::vector<Entry> entries_;
    std::vector<Entry> graveyard_;
    size_t deadCount_ = 0;
    bool updating_ = false;
};

}  // namespace engine

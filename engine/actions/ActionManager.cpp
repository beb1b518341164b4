/*
 * Runs actions on nodes from one list of entries, in the order they were added. Each entry holds
 * references to its node and its action, so both outlive any callback made during a step. Removal
 * only marks an entry dead; the entry leaves the list in a later purge, at the end of an update or
 * in the destructor. A count kept on each node equals its live entries and lets calls about a node
 * without actions return at once.
 */
#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager(const Scheduler* frames) : frames_(frames) {}

ActionManager::~ActionManager() {
    removeAllActions();
    purge();
}

uint64_t ActionManager::currentStamp() const {
    return frames_ ? frames_->getFrameStamp() : ownStamp_;
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    for (const Entry& e : entries_) {
        if (!e.dead && e.action == action) {
            log("ActionManager: the action is already running");
            return;
        }
    }
    ++target->actionCount_;
    // The stamp is one ahead: an action added during the update with stamp 7 gets 8 and waits for
    // the next one. The entry is listed before the start below, so callbacks made there can
    // already find it.
    entries_.push_back(Entry{RefPtr<Node>(target), RefPtr<Action>(action), currentStamp() + 1, false});
    action->startWithTarget(target);
}

void ActionManager::kill(size_t index, bool stopAction) {
    Entry& e = entries_[index];
    if (e.dead) return;
    // Marked and counted before stop(), so a callback that removes the same action again returns
    // at the check above and nothing is counted twice.
    e.dead = true;
    ++deadCount_;
    --e.target->actionCount_;
    // The entry still holds both references, so stop() may run callbacks
    // that reach back into this manager.
    if (stopAction) e.action->stop();
}

void ActionManager::removeAllActions() {
    // The size is read again on each pass, so entries that a stop() callback adds are removed too.
    for (size_t i = 0; i < entries_.size(); ++i) kill(i, true);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target || target->actionCount_ == 0) return;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].target == target) kill(i, true);
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].dead && entries_[i].action == action) {
            kill(i, true);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    removeByTag(tag, target, false);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    removeByTag(tag, target, true);
}

void ActionManager::removeByTag(int tag, Node* target, bool all) {
    if (!target || target->actionCount_ == 0) return;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.dead || e.target != target || e.action->getTag() != tag) continue;
        kill(i, true);
        if (!all) return;
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!target || target->actionCount_ == 0) return nullptr;
    for (const Entry& e : entries_) {
        if (!e.dead && e.target == target && e.action->getTag() == tag) return e.action.get();
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return target ? target->actionCount_ : 0;
}

void ActionManager::update(float dt) {
    if (!frames_) ++ownStamp_;
    const uint64_t stamp = currentStamp();
    updating_ = true;
    // Entries may be appended during the pass (their stamp skips them), so
    // the vector is indexed afresh after every step.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].dead || entries_[i].startStamp > stamp) continue;
        Action* action = entries_[i].action.get();
        // An inactive node's action gets no dt and keeps its place and progress.
        if (!entries_[i].target->isActive()) continue;
        action->step(dt);
        // The step may have removed its own action, so dead is checked again. The pointer still
        // holds, because purge() does nothing while updating_ is set.
        if (!entries_[i].dead && action->isDone()) kill(i, true);
    }
    updating_ = false;
    purge();
}

void ActionManager::purge() {
    if (updating_ || deadCount_ == 0) return;
    std::vector<Entry> dead;
    dead.swap(graveyard_);
    size_t keep = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].dead) {
            dead.push_back(std::move(entries_[i]));
        } else {
            // Live entries close up in their old order: A, dead, C becomes A, C with keep = 2.
            if (keep != i) entries_[keep] = std::move(entries_[i]);
            ++keep;
        }
    }
    entries_.resize(keep);
    deadCount_ = 0;
    // Releasing may destroy targets, whose destructors call back in; the
    // lists are consistent by now.
    dead.clear();
    if (graveyard_.empty()) graveyard_.swap(dead);  // keep the buffer warm
}

}  // namespace engine

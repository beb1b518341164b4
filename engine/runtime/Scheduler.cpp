/*
 * Runs one frame's work in a fixed order: updates by priority, then timers, then the attached
 * action manager. The lists own their entries; cancelling only marks an entry dead, and purge()
 * later takes it out and destroys it, so callbacks can schedule and cancel freely while update()
 * walks the lists. The frame stamp holds new entries back: an entry is stamped one past the
 * current frame and skipped until the counter gets there. A count of live entries per target lets
 * lookups for unknown targets return without a scan.
 */
#include "engine/runtime/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionManager.h"
#include "engine/base/Timing.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// Moves dead entries into `graveyard`, keeping the order of the live ones.
template <class T>
void compact(std::vector<std::unique_ptr<T>>& list, std::vector<std::unique_ptr<T>>* graveyard) {
    // keep is the next slot for a live entry. With A, dead B, C, entry C moves into slot 1 and the
    // list shrinks to 2.
    size_t keep = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->dead) {
            graveyard->push_back(std::move(list[i]));
        } else {
            if (keep != i) list[keep] = std::move(list[i]);
            ++keep;
        }
    }
    // The slots from keep on are already moved-from and null, so shrinking destroys no entry.
    list.resize(keep);
}

}  // namespace

struct Scheduler::Timer {
    Callback callback;
    const void* target = nullptr;
    Node* node = nullptr;  // set for node targets: paused with the node
    std::string key;
    double interval = 0.0;
    double delay = 0.0;
    // Calls after the first one: 0 means a single call.
    unsigned int repeat = 0;
    unsigned int fired = 0;
    double elapsed = 0.0;    // towards the next call, remainder kept
    double sinceLast = 0.0;  // passed to the callback
    // True only until the first call when a delay was given; after that the interval is the
    // threshold.
    bool useDelay = false;
    bool dead = false;
    uint64_t startStamp = 0;
};

struct Scheduler::UpdateEntry {
    Callback callback;  // empty for node targets, which get update(dt)
    const void* target = nullptr;
    Node* node = nullptr;
    int priority = 0;
    bool dead = false;
    uint64_t startStamp = 0;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    // Releases the callbacks while the members still exist, since destroying their captures may
    // call back in here.
    unscheduleAll();
    purge();
}

// An entry that falls to zero is erased, so hasTarget() can test for presence alone. Two timers
// and an update on one node count as 3.
void Scheduler::countTarget(const void* target, int delta) {
    auto it = targetCounts_.find(target);
    if (it == targetCounts_.end()) {
        if (delta > 0) targetCounts_.emplace(target, delta);
        return;
    }
    it->second += delta;
    if (it->second <= 0) targetCounts_.erase(it);
}

bool Scheduler::hasTarget(const void* target) const {
    return targetCounts_.count(target) != 0;
}

void Scheduler::schedule(const Callback& callback, Node* target, float interval, unsigned int repeat,
                         float delay, const std::string& key) {
    addTimer(callback, target, target, interval, repeat, delay, key);
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned int repeat,
                         float delay, const std::string& key) {
    addTimer(callback, target, nullptr, interval, repeat, delay, key);
}

void Scheduler::addTimer(const Callback& callback, void* target, Node* node, float interval,
                         unsigned int repeat, float delay, const std::string& key) {
    if (!callback || !target) return;
    // The old timer is only marked dead and the new one goes to the end of the list, so a replaced
    // timer also loses its place in the calling order.
    unschedule(key, target);
    auto timer = std::make_unique<Timer>();
    timer->callback = callback;
    timer->target = target;
    timer->node = node;
    timer->key = key;
    timer->interval = std::max(0.0, static_cast<double>(interval));
    timer->delay = std::max(0.0, static_cast<double>(delay));
    timer->useDelay = timer->delay > 0.0;
    timer->repeat = repeat;
    // Scheduled during frame 5, the timer gets stamp 6 and is skipped for the rest of frame 5.
    timer->startStamp = stamp_ + 1;
    timers_.push_back(std::move(timer));
    countTarget(target, 1);
}

void Scheduler::killTimer(Timer& timer) {
    // Killing twice must not lower the target's count twice.
    if (timer.dead) return;
    timer.dead = true;
    ++deadEntries_;
    countTarget(timer.target, -1);
}

void Scheduler::killUpdate(UpdateEntry& entry) {
    if (entry.dead) return;
    entry.dead = true;
    ++deadEntries_;
    countTarget(entry.target, -1);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (!hasTarget(target)) return;
    for (auto& t : timers_) {
        if (!t->dead && t->target == target && t->key == key) {
            // At most one live timer has this target and key, because addTimer() kills the earlier
            // one first.
            killTimer(*t);
            return;
        }
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    if (!hasTarget(target)) return false;
    for (const auto& t : timers_) {
        if (!t->dead && t->target == target && t->key == key) return true;
    }
    return false;
}

void Scheduler::scheduleUpdate(Node* target, int priority) {
    if (!target) return;
    addUpdate(Callback(), target, target, priority);
}

void Scheduler::scheduleUpdate(const Callback& callback, void* target, int priority) {
    if (!target || !callback) return;
    addUpdate(callback, target, nullptr, priority);
}

void Scheduler::addUpdate(const Callback& callback, void* target, Node* node, int priority) {
    // The first request wins: its priority stays even if the second asks for another.
    if (isUpdateScheduled(target)) return;
    auto entry = std::make_unique<UpdateEntry>();
    entry->callback = callback;
    entry->target = target;
    entry->node = node;
    entry->priority = priority;
    entry->startStamp = stamp_ + 1;
    pendingUpdates_.push_back(std::move(entry));
    countTarget(target, 1);
    // Outside update() the entry is merged at once; inside, updates_ must not be reordered under
    // the running loop.
    if (!updating_) purge();
}

void Scheduler::unscheduleUpdate(const void* target) {
    if (!hasTarget(target)) return;
    // An update scheduled during the current frame is still in the pending list, so both are
    // searched.
    for (auto* list : {&updates_, &pendingUpdates_}) {
        for (auto& e : *list) {
            if (!e->dead && e->target == target) killUpdate(*e);
        }
    }
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    if (!hasTarget(target)) return false;
    for (const auto* list : {&updates_, &pendingUpdates_}) {
        for (const auto& e : *list) {
            if (!e->dead && e->target == target) return true;
        }
    }
    return false;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    if (!hasTarget(target)) return;
    for (auto& t : timers_) {
        if (!t->dead && t->target == target) killTimer(*t);
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_) killTimer(*t);
    for (auto* list : {&updates_, &pendingUpdates_}) {
        for (auto& e : *list) killUpdate(*e);
    }
    if (!updating_) purge();
}

void Scheduler::beginFrame() {
    ++stamp_;
    // Tells update() that the stamp has already moved, so it advances once per frame either way.
    frameBegun_ = true;
}

void Scheduler::update(float dt) {
    if (!frameBegun_) ++stamp_;
    frameBegun_ = false;
    updating_ = true;

    // Per-frame updates. Updates scheduled meanwhile wait in pendingUpdates_,
    // so this list does not change under the loop.
    for (size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry* e = updates_[i].get();
        // An entry killed by an earlier callback of this same frame is skipped at once.
        if (e->dead || e->startStamp > stamp_) continue;
        if (e->node) {
            if (e->node->isActive()) e->node->update(dt);
        } else {
            e->callback(dt);
        }
    }

    // Timers. New timers are appended and skipped by their stamp; a timer is
    // only marked dead here, so its callback object outlives its own call.
    for (size_t i = 0; i < timers_.size(); ++i) {
        // A callback may append to timers_ and reallocate the vector; the Timer itself stays where
        // it is on the heap, so this pointer remains valid.
        Timer* t = timers_[i].get();
        if (t->dead || t->startStamp > stamp_) continue;
        // Neither time sum grows while the node is inactive, so a pause is not caught up
        // afterwards.
        if (t->node && !t->node->isActive()) continue;
        t->elapsed += dt;
        t->sinceLast += dt;
        const double threshold = t->useDelay ? t->delay : t->interval;
        if (t->elapsed + kTimeTolerance < threshold) continue;
        // Firing within the tolerance can leave the difference slightly below zero, hence the
        // clamp.
        t->elapsed = std::max(0.0, t->elapsed - threshold);
        // A zero interval fires on each active frame and has no remainder; it must also stay away
        // from fmod.
        if (t->interval <= 0.0) {
            t->elapsed = 0.0;
        } else if (t->elapsed >= t->interval) {
            // With interval 0.1 and 0.35 elapsed, 0.25 is left after the threshold and 0.05 after
            // this; the callback runs once and receives 0.35.
            t->elapsed = std::fmod(t->elapsed, t->interval);  // at most one call per frame
        }
        t->useDelay = false;
        const float passed = static_cast<float>(t->sinceLast);
        t->sinceLast = 0.0;
        ++t->fired;
        // With repeat 2 the third call makes fired 3 and ends the timer. It is killed before the
        // call, so isScheduled() is already false inside the last callback.
        if (t->repeat != kRepeatForever && t->fired > t->repeat) killTimer(*t);
        t->callback(passed);
    }

    if (actionManager_) actionManager_->update(dt);

    updating_ = false;
    purge();
}

void Scheduler::purge() {
    // Merge updates scheduled since the last purge, by priority (stable).
    std::vector<std::unique_ptr<UpdateEntry>> graveyardUpdates;
    std::vector<std::unique_ptr<Timer>> graveyardTimers;
    if (!pendingUpdates_.empty()) {
        std::vector<std::unique_ptr<UpdateEntry>> pending;
        pending.swap(pendingUpdates_);
        for (auto& e : pending) {
            if (e->dead) {
                graveyardUpdates.push_back(std::move(e));
                // Dead pending entries are dealt with here; what remains of the count belongs to
                // updates_ and timers_, and at zero both compactions are skipped.
                --deadEntries_;
                continue;
            }
            // upper_bound places the entry after those of equal priority: a new 0 among 0, 0, 5
            // lands at index 2.
            auto pos = std::upper_bound(
                updates_.begin(), updates_.end(), e->priority,
                [](int p, const std::unique_ptr<UpdateEntry>& x) { return p < x->priority; });
            updates_.insert(pos, std::move(e));
        }
    }
    if (deadEntries_ > 0) {
        compact(updates_, &graveyardUpdates);
        compact(timers_, &graveyardTimers);
        deadEntries_ = 0;
    }
    // The callbacks die last: their captures may release nodes whose
    // destructors call back into this scheduler.
    graveyardTimers.clear();
    graveyardUpdates.clear();
}

}  // namespace engine

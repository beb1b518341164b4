// The per-frame scheduler: per-frame updates (by priority, lower first), then
// timers keyed by (target, key), then the action manager.
//
// Targets are nodes or plain objects. A node target is paused while the node
// is not active (off stage or paused); a plain target (passed as void*) is
// never paused. Anything may be scheduled or unscheduled from inside any
// callback, including the running one and its own target. Something
// scheduled during frame k first advances in frame k + 1, by a full dt.
//
// A timer with interval i fires on the first frame at which its accumulated
// time reaches i (less 1 µs), keeps the remainder, and fires at most once per
// frame. It receives the time since its previous call (since it was scheduled,
// for the first call).
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class ActionManager;
class Node;

// A repeat count without end.
constexpr unsigned int kRepeatForever = UINT_MAX - 1;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Timers. `repeat` + 1 calls in all; kRepeatForever for no end. The first
    // call comes after `delay` when it is above 0, otherwise after `interval`.
    // Scheduling an existing (target, key) replaces that timer.
    void schedule(const Callback& callback, Node* target, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void schedule(const Callback& callback, void* target, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void schedule(const Callback& callback, Node* target, float interval, const std::string& key) {
        schedule(callback, target, interval, kRepeatForever, 0.0f, key);
    }
    void schedule(const Callback& callback, void* target, float interval, const std::string& key) {
        schedule(callback, target, interval, kRepeatForever, 0.0f, key);
    }
    void scheduleOnce(const Callback& callback, Node* target, float delay, const std::string& key) {
        schedule(callback, target, 0.0f, 0, delay, key);
    }
    void scheduleOnce(const Callback& callback, void* target, float delay, const std::string& key) {
        schedule(callback, target, 0.0f, 0, delay, key);
    }
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Per-frame updates; one per target (a second request is ignored).
    void scheduleUpdate(Node* target, int priority);  // calls target->update(dt)
    void scheduleUpdate(const Callback& callback, void* target, int priority);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;

    // Timers and the update of one target.
    void unscheduleAllForTarget(const void* target);
    // Everything (the action manager stays attached).
    void unscheduleAll();

    // Runs after the timers of every update.
    void setActionManager(ActionManager* manager) { actionManager_ = manager; }

    // Marks the start of a frame: what is scheduled from now on waits for the
    // next frame. update() does it itself when the frame was not begun.
    void beginFrame();
    void update(float dt);
    uint64_t getFrameStamp() const { return stamp_; }

private:
    struct Timer;
    struct UpdateEntry;

    void addTimer(const Callback& callback, void* target, Node* node, float interval, unsigned int repeat,
                  float delay, const std::string& key);
    void killTimer(Timer& timer);
    void addUpdate(const Callback& callback, void* target, Node* node, int priority);
    void killUpdate(UpdateEntry& entry);
    void countTarget(const void* target, int delta);
    bool hasTarget(const void* target) const;
    void purge();

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<UpdateEntry>> updates_;  // by priority
    std::vector<std::unique_ptr<UpdateEntry>> pendingUpdates_;
    std::unordered_map<const void*, int> targetCounts_;  // live entries per target
    size_t deadEntries_ = 0;
    bool updating_ = false;
    bool frameBegun_ = false;
    uint64_t stamp_ = 0;
    ActionManager* actionManager_ = nullptr;
};

}  // namespace engine

#include "engine/runtime/NotificationCenter.h"

#include <algorithm>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter* center = new NotificationCenter();
    return center;
}

void NotificationCenter::addObserver(void* target, const Callback& callback, const std::string& name,
                                     Ref* sender) {
    if (!callback || hasObserver(target, name)) return;
    observers_.push_back(Observer{target, name, callback, sender, false});
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    for (Observer& o : observers_) {
        if (!o.removed && o.target == target && o.name == name) {
            o.removed = true;
            dirty_ = true;
        }
    }
    purge();
}

int NotificationCenter::removeAllObservers(void* target) {
    int count = 0;
    for (Observer& o : observers_) {
        if (!o.removed && o.target == target) {
            o.removed = true;
            dirty_ = true;
            ++count;
        }
    }
    purge();
    return count;
}

bool NotificationCenter::hasObserver(void* target, const std::string& name) const {
    return std::any_of(observers_.begin(), observers_.end(),
                       [&](const Observer& o) { return !o.removed && o.target == target && o.name == name; });
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    RefPtr<Ref> keep(object);
    if (postListener_) postListener_(name);
    ++posting_;
    // Only the observers present when the post began; indices stay valid
    // because removal only marks entries while a post is running.
    const size_t count = observers_.size();
    for (size_t i = 0; i < count; ++i) {
        if (observers_[i].removed || observers_[i].name != name) continue;
        if (observers_[i].sender && observers_[i].sender != object) continue;
        // A copy: the observer may remove itself, and a later purge must not
        // destroy the function while it runs.
        Callback callback = observers_[i].callback;
        callback(object);
    }
    --posting_;
    purge();
}

void NotificationCenter::removeEverything() {
    for (Observer& o : observers_) o.removed = true;
    dirty_ = true;
    purge();
}

void NotificationCenter::purge() {
    if (posting_ > 0 || !dirty_) return;
    std::vector<Observer> removed;
    auto keep = std::stable_partition(observers_.begin(), observers_.end(),
                                      [](const Observer& o) { return !o.removed; });
    std::move(keep, observers_.end(), std::back_inserter(removed));
    observers_.erase(keep, observers_.end());
    dirty_ = false;
    // Callbacks (and what they capture) die after the list is consistent.
    removed.clear();
}

}  // namespace engine

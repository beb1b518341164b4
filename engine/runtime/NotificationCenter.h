// Publish/subscribe by name on the main thread. An observer is a callback
// registered for (target, name), optionally only for posts whose object is a
// given sender. Observers may remove themselves or others during a post:
// removed observers are not called afterwards in that post, and observers
// added during a post wait for the next one.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Ref;

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();

    // A second observer for the same (target, name) is ignored. `sender`, when
    // not null, limits the observer to posts whose object is that sender.
    void addObserver(void* target, const Callback& callback, const std::string& name, Ref* sender = nullptr);
    void removeObserver(void* target, const std::string& name);
    // Returns how many were removed.
    int removeAllObservers(void* target);
    bool hasObserver(void* target, const std::string& name) const;

    // The object (may be null) is retained for the duration of the post.
    void postNotification(const std::string& name, Ref* object = nullptr);

    // Told the name of every post before its observers run (the host's
    // driver records them); an empty function removes it.
    using PostListener = std::function<void(const std::string& name)>;
    void setPostListener(PostListener listener) { postListener_ = std::move(listener); }

    // For tests.
    void removeEverything();

private:
    NotificationCenter() = default;

    struct Observer {
        void* target;
        std::string name;
        Callback callback;
        Ref* sender;
        bool removed;
    };

    void purge();

    std::vector<Observer> observers_;
    PostListener postListener_;
    int posting_ = 0;
    bool dirty_ = false;
};

}  // namespace engine

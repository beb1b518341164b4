// Hands work from network worker threads to the main thread. Workers post
// completions; the Director drains the queue at the start of every frame, so
// every completion callback runs on the main thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace engine {

class MainThreadQueue {
public:
    static MainThreadQueue* getInstance();

    // Thread-safe: queue a callable to run on the main thread.
    void post(std::function<void()> task);

    // Main thread: run every task queued so far (tasks posted while draining
    // wait for the next drain). Returns how many ran.
    size_t drain();

    // Transfers in flight (begun and not yet delivered); the headless host paces
    // frames to wall time while this is above zero.
    void beginTransfer();
    void endTransfer();
    int transfersInFlight() const;

private:
    MainThreadQueue() = default;

    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    std::atomic<int> inFlight_{0};
};

}  // namespace engine

// Drives MainThreadQueue from a test's thread, the way the Director does at
// the start of each frame, and lets callbacks check that they run inside such
// a drain on that thread.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/net/MainThreadQueue.h"

namespace rbtest {

inline bool& pumping() {
    thread_local bool flag = false;
    return flag;
}

// True only on a thread that is inside pumpUntil's drain.
inline bool deliveredByPump() {
    return pumping();
}

// Drains the queue every millisecond until done() holds or the timeout
// passes. Returns done().
inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pumping() = true;
        engine::MainThreadQueue::getInstance()->drain();
        pumping() = false;
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Drains for a while regardless, to show that nothing more arrives.
inline void pumpFor(std::chrono::milliseconds duration) {
    pumpUntil([] { return false; }, duration);
}

}  // namespace rbtest

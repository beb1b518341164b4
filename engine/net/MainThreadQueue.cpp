#include "engine/net/MainThreadQueue.h"

#include <utility>

namespace engine {

MainThreadQueue* MainThreadQueue::getInstance() {
    // Never destroyed: a worker of a downloader that lives to the end of the
    // process (a singleton's) may still post while the process exits, and
    // must find the queue there; what it posts then is never run.
    static MainThreadQueue* const instance = new MainThreadQueue();
    return instance;
}

void MainThreadQueue::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

size_t MainThreadQueue::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& task : batch) {
        if (task) task();
    }
    return batch.size();
}

void MainThreadQueue::beginTransfer() {
    inFlight_.fetch_add(1);
}

void MainThreadQueue::endTransfer() {
    if (inFlight_.fetch_sub(1) <= 0) inFlight_.store(0);
}

int MainThreadQueue::transfersInFlight() const {
    return inFlight_.load();
}

}  // namespace engine

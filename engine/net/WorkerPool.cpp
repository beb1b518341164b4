/*
 * Jobs pass through one deque under mutex_: submit appends and may start a thread, while run takes
 * from the front and executes with the mutex released.
 */
#include "engine/net/WorkerPool.h"

#include <utility>

namespace engine {

WorkerPool::WorkerPool(size_t maxThreads) : maxThreads_(maxThreads > 0 ? maxThreads : 1) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined with mutex_ released, since a worker needs it to see stopping_ and return.
    for (auto& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    // Each idle thread can take one of the queued jobs; start another thread
    // when the queue outnumbers them.
    if (jobs_.size() > idle_ && threads_.size() < maxThreads_) threads_.emplace_back(&WorkerPool::run, this);
    wake_.notify_one();
}

void WorkerPool::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (jobs_.empty()) {
            if (stopping_) return;
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
            continue;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        // Destroys the job's captures before the mutex is retaken, so a destructor among them can
        // call submit without deadlock.
        job = nullptr;
        lock.lock();
    }
}

}  // namespace engine

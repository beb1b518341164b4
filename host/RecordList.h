// Records the driver takes from time to time (log lines, notification
// names). Bounded like the engine's audio and Java records: when nobody takes
// them (a long window session or soak), reaching the cap drops the older half.
// Records may be added from any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace host {

template <typename T>
class RecordList {
public:
    static constexpr size_t kDefaultCap = 100000;

    explicit RecordList(size_t cap = kDefaultCap) : cap_(cap < 2 ? 2 : cap) {}

    void add(T record) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (records_.size() >= cap_) records_.erase(records_.begin(), records_.begin() + cap_ / 2);
        records_.push_back(std::move(record));
    }

    // The records since the last take, oldest first.
    std::vector<T> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<T> taken;
        taken.swap(records_);
        return taken;
    }

private:
    const size_t cap_;
    std::mutex mutex_;
    std::vector<T> records_;
};

}  // namespace host

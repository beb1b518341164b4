/*
 * Supplies the shared generator and maps raw 64-bit draws onto an integer range. Draws can be
 * rejected, so one integer() call may use up more than one nextU64().
 */
#include "engine/base/Random.h"

#include <chrono>

namespace engine {

Random* Random::getInstance() {
    static Random* instance =
        new Random(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return instance;
}

int Random::integer(int lo, int hi) {
    if (lo > hi) {
        const int t = lo;
        lo = hi;
        hi = t;
    }
    // Subtracting in 64 bits avoids int overflow: the full int range gives 2^32 here.
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - static_cast<int64_t>(lo)) + 1;
    // Reject the top partial bucket so every value is equally likely.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % range);
    uint64_t r;
    do {
        r = nextU64();
    } while (r >= limit);
    // For 1..6 the range is 6, so a draw of 20 gives 1 + 20 % 6 = 3.
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(r % range));
}

}  // namespace engine

// Seedable random numbers with our own arithmetic over SplitMix64, so one
// seed gives the same draws on every platform and standard library.
// getInstance() is the engine-wide generator the game draws from; the host
// seeds it from --seed. Main thread only.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 0) : state_(seed) {}

    // The engine-wide generator (seeded from the real clock at first use).
    static Random* getInstance();

    void seed(uint64_t seed) { state_ = seed; }

    uint64_t nextU64();
    uint32_t nextU32() { return static_cast<uint32_t>(nextU64() >> 32); }
    // Uniform integer in [lo, hi], both inclusive (the bounds may come in
    // either order). No modulo bias.
    int integer(int lo, int hi);
    // Uniform real in [0, 1).
    double real();
    // Uniform real in [lo, hi).
    double real(double lo, double hi) { return lo + (hi - lo) * real(); }

private:
    uint64_t state_;
};

}  // namespace engine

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

    uint64_t nextU64() {
        // SplitMix64 (Steele, Lea, Flood 2014).
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Moves on by `count` draws without working them out: afterwards the
    // generator is where `count` calls of nextU64() would have left it.
    void discard(uint64_t count) { state_ += count * 0x9E3779B97F4A7C15ULL; }
    uint32_t nextU32() { return static_cast<uint32_t>(nextU64() >> 32); }
    // Uniform integer in [lo, hi], both inclusive (the bounds may come in
    // either order). No modulo bias.
    int integer(int lo, int hi);
    // Uniform real in [0, 1).
    double real() { return static_cast<double>(nextU64() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform real in [lo, hi).
    double real(double lo, double hi) { return lo + (hi - lo) * real(); }

private:
    uint64_t state_;
};

}  // namespace engine

// The fixed workload every bench program runs beside its own cases: sorting
// the same 100,000 pseudo-random integers. bench/README quotes each figure
// also as a multiple of this one's time measured in the same run, which
// holds where absolute times on a shared machine swing from run to run
// (bench/relative.py works the multiples out).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

inline const std::vector<uint32_t>& referenceInput() {
    static const std::vector<uint32_t> input = [] {
        std::vector<uint32_t> v(100000);
        uint32_t x = 2463534242u;  // xorshift32: the same numbers on every machine
        for (uint32_t& n : v) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            n = x;
        }
        return v;
    }();
    return input;
}

inline void BM_Reference(benchmark::State& state) {
    const std::vector<uint32_t>& input = referenceInput();
    std::vector<uint32_t> v;
    for (auto _ : state) {
        v = input;
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
}

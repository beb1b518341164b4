// Lowers the sample rate of a mono stream by a whole factor: a windowed-sinc
// low-pass (cut at 90 % of the new Nyquist frequency) keeps every factor-th
// sample. Streaming: feed blocks of any size; the output lags the input by
// delaySamples() input samples.
#pragma once

#include <cstddef>
#include <vector>

class Decimator {
public:
    explicit Decimator(int factor);

    int factor() const { return factor_; }
    // Input samples by which the output lags (half the filter length).
    int delaySamples() const { return (static_cast<int>(taps_.size()) - 1) / 2; }

    // Filters `n` input samples and appends the kept ones to `out`.
    void process(const float* in, size_t n, std::vector<float>& out);

private:
    int factor_;
    std::vector<float> taps_;
    std::vector<float> history_;  // the last taps - 1 inputs
    size_t phase_ = 0;            // inputs until the next kept one
};

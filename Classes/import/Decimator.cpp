/*
 * Low-pass filters a stream and keeps one sample in every factor_. The constructor builds the
 * filter once; process() then joins each block to the tail of the one before, so block borders
 * leave no trace in the output. The filter's past inputs and the distance to the next kept sample
 * carry over between calls, so one instance serves one stream, fed in order.
 */
#include "Classes/import/Decimator.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTapsPerFactor = 8;

}  // namespace

Decimator::Decimator(int factor) : factor_(factor < 1 ? 1 : factor) {
    if (factor_ == 1) {
        taps_.assign(1, 1.0f);
        return;
    }
    // An odd length puts the centre on a whole sample: factor 4 makes 33 taps, 32 kept inputs and
    // a delay of 16.
    const int length = kTapsPerFactor * factor_ + 1;
    const double centre = (length - 1) / 2.0;
    const double cutoff = 0.45 / factor_;  // cycles per input sample
    std::vector<double> h(static_cast<size_t>(length));
    double sum = 0.0;
    for (int i = 0; i < length; ++i) {
        const double x = i - centre;
        const double sinc = x == 0.0 ? 2.0 * cutoff : std::sin(2.0 * kPi * cutoff * x) / (kPi * x);
        const double w = 0.42 - 0.5 * std::cos(2.0 * kPi * i / (length - 1)) +
                         0.08 * std::cos(4.0 * kPi * i / (length - 1));  // Blackman
        h[static_cast<size_t>(i)] = sinc * w;
        sum += h[static_cast<size_t>(i)];
    }
    taps_.resize(h.size());
    // Dividing by the sum gives a constant input a gain of 1.
    for (size_t i = 0; i < h.size(); ++i) taps_[i] = static_cast<float>(h[i] / sum);
    history_.assign(taps_.size() - 1, 0.0f);
}

void Decimator::process(const float* in, size_t n, std::vector<float>& out) {
    if (factor_ == 1) {
        out.insert(out.end(), in, in + n);
        return;
    }
    const size_t keep = taps_.size() - 1;
    history_.insert(history_.end(), in, in + n);
    // history_[k] for k >= keep is input sample k - keep of this block; an
    // output at input position p uses history_[p .. p + keep].
    size_t p = phase_;
    for (; p < n; p += static_cast<size_t>(factor_)) {
        const float* x = &history_[p];
        // Four running sums, so the loop vectorises.
        float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        size_t t = 0;
        for (; t + 4 <= taps_.size(); t += 4) {
            for (size_t j = 0; j < 4; ++j) acc[j] += taps_[t + j] * x[t + j];
        }
        for (; t < taps_.size(); ++t) acc[0] += taps_[t] * x[t];
        out.push_back((acc[0] + acc[1]) + (acc[2] + acc[3]));
    }
    // With factor 4, phase 0 and n = 10, p runs 0, 4, 8 and stops at 12, so the next block starts
    // at 2.
    phase_ = p - n;
    history_.erase(history_.begin(), history_.end() - static_cast<std::ptrdiff_t>(keep));
}

#include "Classes/import/BeatGrid.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Onsets weaker than this do not pull the grid.
constexpr float kFitMinStrength = 0.1f;
// The search: beat lengths within kSearchShare of aubio's, in kSearchSteps
// steps, then kRefineSteps finer steps around the best.
constexpr double kSearchShare = 0.03;
constexpr int kSearchSteps = 300;
constexpr int kRefineSteps = 40;
// Below this agreement the song has no steady beat.
constexpr double kMinAgreement = 0.2;
// Phase windows and when a window's own phase is trusted.
constexpr int kWindowBeats = 8;
constexpr double kWindowMinAgreement = 0.5;
constexpr double kWindowMinWeight = 2.0;
// An onset counts for a slot (parity and downbeat votes) within this.
constexpr double kVoteSeconds = 0.03;

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    return v[mid];
}

// Sum of the onsets' strengths as unit phasors on a grid of period `slot`.
std::complex<double> phasorSum(const std::vector<Onset>& onsets, double slot) {
    std::complex<double> sum(0.0, 0.0);
    for (const Onset& o : onsets) {
        const double a = 2.0 * kPi * std::fmod(o.time / slot, 1.0);
        sum += std::complex<double>(o.strength * std::cos(a), o.strength * std::sin(a));
    }
    return sum;
}

// The phase (seconds within [-slot/2, slot/2)) of an angle on a grid.
double phaseSeconds(double angle, double slot) {
    return angle / (2.0 * kPi) * slot;
}

}  // namespace

bool BeatGrid::fit(const std::vector<Onset>& all, const std::vector<double>& beats) {
    steady_ = false;
    windowOffset_.clear();
    std::vector<Onset> onsets;
    double totalWeight = 0.0;
    for (const Onset& o : all) {
        if (o.strength < kFitMinStrength) continue;
        onsets.push_back(o);
        totalWeight += o.strength;
    }
    std::vector<double> intervals;
    for (size_t i = 1; i < beats.size(); ++i) {
        const double d = beats[i] - beats[i - 1];
        if (d > 0.2 && d < 2.0) intervals.push_back(d);
    }
    if (intervals.size() < 4 || onsets.size() < 8 || totalWeight <= 0.0) return false;

    // aubio's beat length, folded into the tempo range.
    double rough = median(intervals);
    while (60.0 / rough < kMinBpm) rough /= 2.0;
    while (60.0 / rough >= kMaxBpm) rough *= 2.0;

    // The eighth-note grid (half a beat) the onsets agree with best.
    double best = rough;
    double bestScore = -1.0;
    const double step = 2.0 * kSearchShare * rough / kSearchSteps;
    for (int i = 0; i <= kSearchSteps; ++i) {
        const double beat = rough * (1.0 - kSearchShare) + i * step;
        const double score = std::abs(phasorSum(onsets, beat / 2.0));
        if (score > bestScore) {
            bestScore = score;
            best = beat;
        }
    }
    const double centre = best;
    for (int i = -kRefineSteps; i <= kRefineSteps; ++i) {
        const double beat = centre + i * step / kRefineSteps;
        const double score = std::abs(phasorSum(onsets, beat / 2.0));
        if (score > bestScore) {
            bestScore = score;
            best = beat;
        }
    }
    agreement_ = bestScore / totalWeight;
    if (agreement_ < kMinAgreement) return false;
    beat_ = best;
    const double slot = beat_ / 2.0;
    double origin = phaseSeconds(std::arg(phasorSum(onsets, slot)), slot);
    if (origin < 0.0) origin += slot;
    origin_ = origin;  // an eighth-note slot; made a beat below

    // Local phase: each window of kWindowBeats beats measures how far its
    // onsets sit from the global grid; untrusted windows take their
    // neighbours' values, and the offsets are unwrapped so the grid never
    // jumps by a slot.
    const double end = onsets.back().time;
    const size_t windows = static_cast<size_t>((end - origin_) / (kWindowBeats * beat_)) + 1;
    std::vector<std::complex<double>> sums(windows);
    std::vector<double> weights(windows, 0.0);
    for (const Onset& o : onsets) {
        const double pos = (o.time - origin_) / beat_;
        if (pos < 0.0) continue;
        const size_t w = std::min(windows - 1, static_cast<size_t>(pos / kWindowBeats));
        const double a = 2.0 * kPi * std::fmod(pos * 2.0, 1.0);
        sums[w] += std::complex<double>(o.strength * std::cos(a), o.strength * std::sin(a));
        weights[w] += o.strength;
    }
    std::vector<double> offset(windows, 0.0);
    std::vector<bool> trusted(windows, false);
    for (size_t w = 0; w < windows; ++w) {
        trusted[w] = weights[w] >= kWindowMinWeight && std::abs(sums[w]) >= kWindowMinAgreement * weights[w];
        if (trusted[w]) offset[w] = phaseSeconds(std::arg(sums[w]), slot);
    }
    double previous = 0.0;
    bool any = false;
    for (size_t w = 0; w < windows; ++w) {
        if (!trusted[w]) continue;
        while (offset[w] - previous > slot / 2.0) offset[w] -= slot;
        while (offset[w] - previous < -slot / 2.0) offset[w] += slot;
        previous = offset[w];
        any = true;
    }
    if (!any) offset.assign(windows, 0.0);
    // Untrusted windows: the nearest trusted values, interpolated.
    for (size_t w = 0; w < windows && any; ++w) {
        if (trusted[w]) continue;
        long before = static_cast<long>(w) - 1;
        while (before >= 0 && !trusted[static_cast<size_t>(before)]) --before;
        size_t after = w + 1;
        while (after < windows && !trusted[after]) ++after;
        if (before < 0) {
            offset[w] = offset[after];
        } else if (after >= windows) {
            offset[w] = offset[static_cast<size_t>(before)];
        } else {
            const double f = static_cast<double>(w - static_cast<size_t>(before)) /
                             static_cast<double>(after - static_cast<size_t>(before));
            offset[w] = offset[static_cast<size_t>(before)] * (1.0 - f) + offset[after] * f;
        }
    }
    // A three-window median keeps one window's stray phase out.
    windowOffset_ = offset;
    for (size_t w = 1; w + 1 < windows; ++w) {
        double a = offset[w - 1], b = offset[w], c = offset[w + 1];
        windowOffset_[w] = std::max(std::min(a, b), std::min(std::max(a, b), c));
    }
    steady_ = true;

    // Beats are the eighth-note slots aubio's beats fall on (else the
    // slots with the stronger onsets).
    double even = 0.0, odd = 0.0;
    for (double b : beats) {
        const double pos = beatAt(b) * 2.0;
        const double k = std::round(pos);
        if (std::fabs(timeOfBeat(k / 2.0) - b) > kVoteSeconds) continue;
        (static_cast<long>(k) % 2 == 0 ? even : odd) += 1.0;
    }
    if (even == odd) {
        for (const Onset& o : onsets) {
            const double k = std::round(beatAt(o.time) * 2.0);
            if (std::fabs(timeOfBeat(k / 2.0) - o.time) > kVoteSeconds) continue;
            (static_cast<long>(k) % 2 == 0 ? even : odd) += o.strength;
        }
    }
    if (odd > even) origin_ += slot;

    // The downbeat: the beat of the bar with the strongest onsets.
    double bar[kBeatsPerBar] = {0.0, 0.0, 0.0, 0.0};
    for (const Onset& o : onsets) {
        const double k = std::round(beatAt(o.time));
        if (k < 0.0 || std::fabs(timeOfBeat(k) - o.time) > kVoteSeconds) continue;
        bar[static_cast<long>(k) % kBeatsPerBar] += o.strength;
    }
    downbeat_ = static_cast<int>(std::max_element(bar, bar + kBeatsPerBar) - bar);
    return true;
}

double BeatGrid::offsetAt(double beat) const {
    if (windowOffset_.empty()) return 0.0;
    const double w = beat / kWindowBeats - 0.5;  // window centres
    if (w <= 0.0) return windowOffset_.front();
    const size_t i = static_cast<size_t>(w);
    if (i + 1 >= windowOffset_.size()) return windowOffset_.back();
    const double f = w - static_cast<double>(i);
    return windowOffset_[i] * (1.0 - f) + windowOffset_[i + 1] * f;
}

double BeatGrid::timeOfBeat(double beat) const {
    return origin_ + beat * beat_ + offsetAt(beat);
}

double BeatGrid::beatAt(double time) const {
    if (beat_ <= 0.0) return 0.0;
    double beat = (time - origin_) / beat_;
    for (int i = 0; i < 3; ++i) beat = (time - origin_ - offsetAt(beat)) / beat_;
    return beat;
}

bool BeatGrid::isDownbeat(long beat) const {
    long r = (beat - downbeat_) % kBeatsPerBar;
    if (r < 0) r += kBeatsPerBar;
    return r == 0;
}

long BeatGrid::barOf(long beat) const {
    const long from = beat - downbeat_;
    return from >= 0 ? from / kBeatsPerBar : -((-from + kBeatsPerBar - 1) / kBeatsPerBar);
}

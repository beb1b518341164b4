#include "Classes/import/BeatAnalysis.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The analysis runs near this rate, whatever the file's.
constexpr double kAnalysisRate = 22050.0;
// Hop length aimed at, in seconds, and the analysis window in hops (long
// enough that a low bass note does not ripple the spectrum from window to
// window); aubio's tempo tracker gets windows of four of its hops.
constexpr double kFrameSeconds = 0.0058;
constexpr int kWindowHops = 8;
constexpr int kTempoWindowHops = 4;
// Tempo tracking runs at this fraction of the analysis rate.
constexpr int kTempoFactor = 4;

// Peak picking: a frame is an onset when its detection value is the largest
// within kPeakReach frames and exceeds the median of the kMedianReach frames
// on either side by a floor that keeps the noise of near-silence out. Weak
// peaks are kept (with their strength): the chart decides what they are
// worth by where they fall.
constexpr int kPeakReach = 2;
constexpr int kMedianReach = 8;
constexpr float kFloorShare = 0.02f;  // of the function's 98th percentile
// ... and never below this (both functions: a steady tone or silence gives
// values far below it, a real attack far above).
constexpr float kAbsoluteFloor = 0.5f;

// An attack peaks in each detection function this share of a window before
// the end of the window that holds it (measured on drum hits and plucked
// notes of known times).
constexpr double kTonalLagWindows = 0.29;
constexpr double kFluxLagWindows = 0.39;

// Onsets of the two functions closer than this are one onset.
constexpr double kMergeSeconds = 0.025;

// Strengths are divided by this quantile of the function's peak strengths,
// so that 1 means "as strong as the song's strong onsets".
constexpr double kStrongQuantile = 0.9;

int powerOfTwoNear(double x) {
    const int e = static_cast<int>(std::lround(std::log2(std::max(x, 32.0))));
    return 1 << e;
}

float quantile(std::vector<float> values, double q) {
    if (values.empty()) return 0.0f;
    const size_t k = static_cast<size_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

}  // namespace

struct BeatAnalysis::Aubio {
    aubio_fft_t* fft = nullptr;
    fvec_t* taper = nullptr;     // the analysis window
    fvec_t* windowed = nullptr;  // the last window of samples, tapered
    fvec_t* complexSpectrum = nullptr;
    aubio_specdesc_t* tonal = nullptr;
    aubio_specdesc_t* flux = nullptr;
    aubio_spectral_whitening_t* whitening = nullptr;
    aubio_tempo_t* tempo = nullptr;
    cvec_t* spectrum = nullptr;
    fvec_t* value = nullptr;
    fvec_t* tempoFrame = nullptr;
    fvec_t* tempoOut = nullptr;

    ~Aubio() {
        if (fft) del_aubio_fft(fft);
        if (taper) del_fvec(taper);
        if (windowed) del_fvec(windowed);
        if (complexSpectrum) del_fvec(complexSpectrum);
        if (tonal) del_aubio_specdesc(tonal);
        if (flux) del_aubio_specdesc(flux);
        if (whitening) del_aubio_spectral_whitening(whitening);
        if (tempo) del_aubio_tempo(tempo);
        if (spectrum) del_cvec(spectrum);
        if (value) del_fvec(value);
        if (tempoFrame) del_fvec(tempoFrame);
        if (tempoOut) del_fvec(tempoOut);
    }
};

BeatAnalysis::BeatAnalysis(int sampleRate)
    : inputRate_(std::max(1, sampleRate)),
      analysisRate_(0),
      hop_(0),
      window_(0),
      decimator_(std::max(1, static_cast<int>(std::lround(std::max(1, sampleRate) / kAnalysisRate)))),
      tempoDecimator_(std::max(1, sampleRate) / decimator_.factor() >= 16000 ? kTempoFactor : 1),
      tempoHop_(0),
      aubio_(new Aubio) {
    analysisRate_ = inputRate_ / decimator_.factor();
    hop_ = powerOfTwoNear(analysisRate_ * kFrameSeconds);
    window_ = kWindowHops * hop_;
    tempoHop_ = hop_ / tempoDecimator_.factor();
    const uint_t tempoRate = static_cast<uint_t>(analysisRate_ / tempoDecimator_.factor());

    aubio_->fft = new_aubio_fft(static_cast<uint_t>(window_));
    char taperName[] = "hanningz";
    aubio_->taper = new_aubio_window(taperName, static_cast<uint_t>(window_));
    aubio_->windowed = new_fvec(static_cast<uint_t>(window_));
    aubio_->complexSpectrum = new_fvec(static_cast<uint_t>(window_));
    aubio_->tonal = new_aubio_specdesc("mkl", static_cast<uint_t>(window_));
    aubio_->flux = new_aubio_specdesc("specflux", static_cast<uint_t>(window_));
    aubio_->whitening = new_aubio_spectral_whitening(static_cast<uint_t>(window_), static_cast<uint_t>(hop_),
                                                     static_cast<uint_t>(analysisRate_));
    aubio_->tempo = new_aubio_tempo("default", static_cast<uint_t>(kTempoWindowHops * tempoHop_),
                                    static_cast<uint_t>(tempoHop_), tempoRate);
    samples_.assign(static_cast<size_t>(window_), 0.0f);
    aubio_->spectrum = new_cvec(static_cast<uint_t>(window_));
    aubio_->value = new_fvec(1);
    aubio_->tempoFrame = new_fvec(static_cast<uint_t>(tempoHop_));
    aubio_->tempoOut = new_fvec(2);
}

BeatAnalysis::~BeatAnalysis() = default;

bool BeatAnalysis::isReady() const {
    const Aubio& a = *aubio_;
    return a.fft && a.taper && a.windowed && a.complexSpectrum && a.tonal && a.flux && a.whitening &&
           a.tempo && a.spectrum && a.value && a.tempoFrame && a.tempoOut;
}

double BeatAnalysis::durationSeconds() const {
    return static_cast<double>(inputSamples_) / inputRate_;
}

double BeatAnalysis::frameSeconds() const {
    return static_cast<double>(hop_) * decimator_.factor() / inputRate_;
}

// Analysis sample k stands for input time (k * factor - delay) / rate.
double BeatAnalysis::frameTime(size_t i) const {
    const double k = (static_cast<double>(i) + 0.5) * hop_;
    return (k * decimator_.factor() - decimator_.delaySamples()) / inputRate_;
}

double BeatAnalysis::odfTime(size_t frame, double lagWindows) const {
    const double k = (static_cast<double>(frame) + 1.0) * hop_ - lagWindows * window_;
    return (k * decimator_.factor() - decimator_.delaySamples()) / inputRate_;
}

float BeatAnalysis::meanLevel(double from, double to) const {
    if (envelope_.empty() || to <= from) return 0.0f;
    const double step = frameSeconds();
    const double first = frameTime(0);
    long a = static_cast<long>(std::ceil((from - first) / step));
    long b = static_cast<long>(std::ceil((to - first) / step));
    a = std::max(0L, a);
    b = std::min(static_cast<long>(envelope_.size()), b);
    if (b <= a) return 0.0f;
    double sum = 0.0;
    for (long i = a; i < b; ++i) sum += envelope_[static_cast<size_t>(i)];
    return static_cast<float>(sum / static_cast<double>(b - a));
}

void BeatAnalysis::feed(const float* mono, size_t n) {
    if (!isReady()) return;
    for (size_t i = 0; i < n; ++i) peak_ = std::max(peak_, std::fabs(mono[i]));
    inputSamples_ += static_cast<long long>(n);

    decimator_.process(mono, n, pending_);
    size_t used = 0;
    while (pending_.size() - used >= static_cast<size_t>(hop_)) {
        processFrame(&pending_[used]);
        used += static_cast<size_t>(hop_);
    }
    if (used > 0) {
        scratch_.clear();
        tempoDecimator_.process(pending_.data(), used, scratch_);
        processTempo(scratch_);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    }
}

// One hop: the window slides by it, and the magnitude spectrum of the
// tapered window (the detection functions below need no phases, which are
// the costly part of a phase vocoder) feeds both detection functions.
void BeatAnalysis::processFrame(const float* hop) {
    double energy = 0.0;
    for (int i = 0; i < hop_; ++i) energy += static_cast<double>(hop[i]) * hop[i];
    envelope_.push_back(static_cast<float>(std::sqrt(energy / hop_)));

    std::memmove(samples_.data(), samples_.data() + hop_,
                 sizeof(float) * static_cast<size_t>(window_ - hop_));
    std::memcpy(samples_.data() + (window_ - hop_), hop, sizeof(float) * static_cast<size_t>(hop_));
    const float* taper = aubio_->taper->data;
    float* windowed = aubio_->windowed->data;
    for (int i = 0; i < window_; ++i) windowed[i] = samples_[static_cast<size_t>(i)] * taper[i];
    aubio_fft_do_complex(aubio_->fft, aubio_->windowed, aubio_->complexSpectrum);
    aubio_fft_get_norm(aubio_->complexSpectrum, aubio_->spectrum);

    aubio_specdesc_do(aubio_->tonal, aubio_->spectrum, aubio_->value);
    odfTonal_.push_back(aubio_->value->data[0]);
    aubio_spectral_whitening_do(aubio_->whitening, aubio_->spectrum);
    aubio_specdesc_do(aubio_->flux, aubio_->spectrum, aubio_->value);
    odfFlux_.push_back(aubio_->value->data[0]);
}

void BeatAnalysis::processTempo(const std::vector<float>& samples) {
    tempoPending_.insert(tempoPending_.end(), samples.begin(), samples.end());
    size_t used = 0;
    const double tempoFactor = tempoDecimator_.factor();
    while (tempoPending_.size() - used >= static_cast<size_t>(tempoHop_)) {
        std::memcpy(aubio_->tempoFrame->data, &tempoPending_[used],
                    sizeof(float) * static_cast<size_t>(tempoHop_));
        aubio_tempo_do(aubio_->tempo, aubio_->tempoFrame, aubio_->tempoOut);
        if (aubio_->tempoOut->data[0] != 0.0f) {
            // Tempo sample j stands for analysis sample j * factor - delay.
            const double j = aubio_tempo_get_last(aubio_->tempo);
            const double k = j * tempoFactor - tempoDecimator_.delaySamples();
            const double t = (k * decimator_.factor() - decimator_.delaySamples()) / inputRate_;
            if (t >= 0.0 && (beats_.empty() || t > beats_.back())) beats_.push_back(t);
        }
        used += static_cast<size_t>(tempoHop_);
    }
    tempoPending_.erase(tempoPending_.begin(), tempoPending_.begin() + static_cast<std::ptrdiff_t>(used));
}

std::vector<Onset> BeatAnalysis::pickPeaks(const std::vector<float>& odf, double lagWindows) const {
    std::vector<Onset> peaks;
    const size_t n = odf.size();
    if (n == 0) return peaks;
    const float floor = std::max(kAbsoluteFloor, kFloorShare * quantile(odf, 0.98));
    std::vector<float> window;
    for (size_t i = 0; i < n; ++i) {
        const float v = odf[i];
        if (!(v > floor)) continue;
        bool isPeak = true;
        for (long j = static_cast<long>(i) - kPeakReach; j <= static_cast<long>(i) + kPeakReach && isPeak;
             ++j) {
            if (j < 0 || j >= static_cast<long>(n) || j == static_cast<long>(i)) continue;
            const float u = odf[static_cast<size_t>(j)];
            isPeak = j < static_cast<long>(i) ? u <= v : u < v;
        }
        if (!isPeak) continue;
        const size_t a = i >= static_cast<size_t>(kMedianReach) ? i - kMedianReach : 0;
        const size_t b = std::min(n, i + kMedianReach + 1);
        window.assign(odf.begin() + static_cast<std::ptrdiff_t>(a),
                      odf.begin() + static_cast<std::ptrdiff_t>(b));
        const size_t mid = window.size() / 2;
        std::nth_element(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(mid), window.end());
        const float median = window[mid];
        if (v <= median + floor) continue;
        peaks.push_back(Onset{odfTime(i, lagWindows), v - median, v / (median + floor)});
    }
    std::vector<float> strengths;
    strengths.reserve(peaks.size());
    for (const Onset& o : peaks) strengths.push_back(o.strength);
    const float strong = quantile(strengths, kStrongQuantile);
    for (Onset& o : peaks) o.strength = strong > 0.0f ? std::min(1.0f, o.strength / strong) : 1.0f;
    return peaks;
}

void BeatAnalysis::finish() {
    std::vector<Onset> all = pickPeaks(odfTonal_, kTonalLagWindows);
    std::vector<Onset> flux = pickPeaks(odfFlux_, kFluxLagWindows);
    all.insert(all.end(), flux.begin(), flux.end());
    std::stable_sort(all.begin(), all.end(), [](const Onset& a, const Onset& b) { return a.time < b.time; });
    onsets_.clear();
    for (const Onset& o : all) {
        if (o.time < 0.0) continue;
        if (!onsets_.empty() && o.time - onsets_.back().time < kMergeSeconds) {
            onsets_.back().strength = std::max(onsets_.back().strength, o.strength);
            onsets_.back().contrast = std::max(onsets_.back().contrast, o.contrast);
            continue;
        }
        onsets_.push_back(o);
    }
}

// The measurements a chart is made from, taken from a song's mono samples
// with aubio: note onsets, aubio's beat tracking, and the loudness over time.
//
// The stream is brought down to about 22 kHz (tempo tracking runs at a
// quarter of that) and cut into hops of about 5.8 ms. The magnitude spectrum
// of each window of eight hops (aubio's FFT) gives two onset detection
// functions: aubio's modified Kullback-Leibler function ("mkl"), which
// catches tonal attacks, and its spectral flux on a whitened spectrum, which
// catches drums and other noisy attacks even when quiet. Onsets are the peaks of either function that
// stand out of their neighbourhood; aubio's tempo tracker gives the beats.
// Everything is computed in one pass, so memory grows with the song's
// length only by a few numbers per frame.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Classes/import/Decimator.h"

struct Onset {
    double time = 0.0;      // seconds from the start of the song
    float strength = 0.0f;  // 0..1: 1 is as strong as the song's strong onsets
    float contrast = 0.0f;  // how far it stands out of its neighbourhood (x median)
};

class BeatAnalysis {
public:
    explicit BeatAnalysis(int sampleRate);
    ~BeatAnalysis();
    BeatAnalysis(const BeatAnalysis&) = delete;
    BeatAnalysis& operator=(const BeatAnalysis&) = delete;

    // False when aubio could not be set up for this sample rate (then
    // nothing is measured).
    bool isReady() const;
    // Feeds the next mono samples (any block size).
    void feed(const float* mono, size_t n);
    // Ends the stream and picks the onsets.
    void finish();

    double durationSeconds() const;
    float peakLevel() const { return peak_; }

    // Loudness: the RMS level of each analysis frame, frame i centred at
    // frameTime(i).
    const std::vector<float>& envelope() const { return envelope_; }
    double frameSeconds() const;
    double frameTime(size_t i) const;
    // The envelope's mean over [from, to) seconds (0 outside the song).
    float meanLevel(double from, double to) const;

    // Onsets in time order, at least kMinOnsetGap apart.
    const std::vector<Onset>& onsets() const { return onsets_; }
    // aubio's beats, in time order.
    const std::vector<double>& beats() const { return beats_; }

private:
    struct Aubio;

    void processFrame(const float* frame);
    void processTempo(const std::vector<float>& samples);
    std::vector<Onset> pickPeaks(const std::vector<float>& odf, double lagWindows) const;
    double odfTime(size_t frame, double lagWindows) const;

    int inputRate_;
    int analysisRate_;
    int hop_;
    int window_;
    Decimator decimator_;
    Decimator tempoDecimator_;
    int tempoHop_;
    std::unique_ptr<Aubio> aubio_;

    std::vector<float> samples_;       // the analysis window's samples
    std::vector<float> pending_;       // analysis samples not yet framed
    std::vector<float> tempoPending_;  // tempo samples not yet framed
    std::vector<float> scratch_;
    long long inputSamples_ = 0;
    float peak_ = 0.0f;

    std::vector<float> envelope_;
    std::vector<float> odfTonal_;
    std::vector<float> odfFlux_;
    std::vector<Onset> onsets_;
    std::vector<double> beats_;
};

// A song's beat grid: one steady tempo fitted to its onsets, whose phase
// follows the music where it drifts, and the place of every beat in its bar.
//
// aubio's tracker gives the tempo to within a few per cent; the fit then
// looks for the beat length near it whose eighth-note grid the onsets agree
// with best (each onset pulling with its strength), over the whole song.
// Windows of a few bars move the grid by the phase their own onsets show, so
// a song whose tempo wanders stays on its grid. Of the two eighth-note
// phases the beats are the one aubio's beats fall on, and the downbeat is
// the beat of the bar (of four) with the strongest onsets.
#pragma once

#include <vector>

#include "Classes/import/BeatAnalysis.h"

class BeatGrid {
public:
    // Tempi are folded into this range (beats per minute).
    static constexpr double kMinBpm = 80.0;
    static constexpr double kMaxBpm = 165.0;
    static constexpr int kBeatsPerBar = 4;

    // Fits the grid; false when the onsets show no steady beat (then the
    // grid is not to be used).
    bool fit(const std::vector<Onset>& onsets, const std::vector<double>& beats);

    bool isSteady() const { return steady_; }
    double beatSeconds() const { return beat_; }
    double bpm() const { return beat_ > 0.0 ? 60.0 / beat_ : 0.0; }
    // How well the onsets agree with the grid: 0 none, 1 all on it.
    double agreement() const { return agreement_; }

    // The time of a position counted in beats from the grid's first beat
    // (fractions are subdivisions), and the inverse.
    double timeOfBeat(double beat) const;
    double beatAt(double time) const;
    // Whether a beat index starts a bar, and the bar a beat index is in
    // (bar 0 starts at the first downbeat at or after beat 0).
    bool isDownbeat(long beat) const;
    long barOf(long beat) const;

private:
    double offsetAt(double beat) const;

    bool steady_ = false;
    double beat_ = 0.0;
    double origin_ = 0.0;  // time of beat 0
    double agreement_ = 0.0;
    int downbeat_ = 0;                  // beat index (mod 4) of the bars' first beats
    std::vector<double> windowOffset_;  // seconds, at the centre of each window
};

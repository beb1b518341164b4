// Makes a song chart from the measurements of its music.
//
// Notes: every slot of the beat grid (eighth notes at the normal density,
// quarters when easy, sixteenths when hard) that holds an onset gets a
// block at the slot's time, and strong onsets off the grid get one at their
// own time; then, strongest first, a note is kept only when no kept note
// lies within the playable minimum. Quiet passages get blocks on the beats
// only, from stronger onsets and twice as far apart, so the density follows
// the music's energy.
// Without a steady beat the onsets themselves are the notes.
//
// Blocks: a note followed by at least 2.5 beats of sustained sound becomes a
// long block (held for two beats); off-beat notes are small blocks; bars
// start with the downbeat sound. Places across the line follow one pattern
// per phrase of four bars (sweeps, zigzags, steps, waves), kept inside the
// crosshair's reach and within reach of the previous note: notes less than
// 0.15 s apart lie within 56 points, and no move is faster than 1100 points
// per second. Background cues mark the strongest downbeats where a phrase
// begins: the screen goes dark for quiet phrases and shows the next picture
// otherwise. Silent rows fill every stretch of more than 4 s without a row
// (the game ends a song when nothing falls for 5 s), and no visible block
// comes in the first second or the last half second of the music.
//
// The same measurements and seed always give the same chart.
#pragma once

#include <cstdint>
#include <vector>

#include "Classes/import/BeatAnalysis.h"
#include "Classes/import/BeatGrid.h"
#include "Classes/import/ChartRow.h"

class ChartMaker {
public:
    enum class Density { Easy, Normal, Hard };

    // Visible notes begin this long after the start of the music and end
    // this long before its end.
    static constexpr double kFirstNoteSeconds = 1.0;
    static constexpr double kTailSeconds = 0.5;
    // The crosshair's reach (design points of the 720-point-wide screen).
    static constexpr double kDesignWidth = 720.0;
    static constexpr double kMinX = 106.0;
    static constexpr double kMaxX = 614.0;
    static constexpr double kCloseSeconds = 0.15;
    static constexpr double kCloseX = 56.0;
    static constexpr double kMaxAimSpeed = 1100.0;
    static constexpr double kMaxJump = 440.0;
    // Long blocks: extra length 5, whose segments cross the line every
    // quarter beat for two beats with the game's block pictures.
    static constexpr int kLongOther = 5;
    static constexpr double kLongHoldBeats = 2.0;
    static constexpr double kLongFreeBeats = 2.5;
    // Consecutive rows stay closer than this (the game's look-ahead is 5 s).
    static constexpr double kMaxRowGapSeconds = 4.0;

    ChartMaker(const BeatAnalysis& analysis, const BeatGrid& grid, Density density, uint64_t seed);

    // The chart's rows in time order (empty when the music has no onsets to
    // put blocks on).
    std::vector<ChartRow> make();

    // Visible notes of the last chart made.
    int noteCount() const { return noteCount_; }

private:
    struct Note;

    std::vector<Note> pickNotes() const;
    void classify(std::vector<Note>& notes) const;
    void place(std::vector<Note>& notes) const;
    double level(double time) const;

    const BeatAnalysis& analysis_;
    const BeatGrid& grid_;
    Density density_;
    uint64_t seed_;
    double loud_ = 0.0;
    int noteCount_ = 0;
};

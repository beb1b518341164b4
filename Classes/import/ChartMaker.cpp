/*
 * Turns onsets, loudness and a beat grid into time-ordered chart rows. make() runs the steps in a
 * fixed order: pickNotes() chooses the times, classify() sets the beat and long-block flags,
 * place() reads those flags to give notes their x, and then rows, cues and silent fillers are
 * built. Notes are sorted by time once picked, and the later steps rely on it. Without a steady
 * grid, Note::beat stays negative and fixed times in seconds stand in for beats. The analysis and
 * grid are held by reference, so both must outlive the maker.
 */
#include "Classes/import/ChartMaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCentreX = 360.0;

// Note picking.
constexpr double kSnapSeconds = 0.03;       // an onset this near a slot is the slot's
constexpr double kTightSnapSeconds = 0.02;  // ... and this near, even when weak
constexpr float kMinStrength = 0.1f;
constexpr float kTightStrength = 0.03f;
constexpr float kQuietStrength = 0.2f;
constexpr float kOffGridStrength = 0.6f;
constexpr float kFreeStrength = 0.25f;  // without a steady beat ...
constexpr float kFreeContrast = 2.0f;   // ... standing out at least this much
constexpr double kFreeSlotSeconds = 0.3;
constexpr double kGapShare = 0.8;    // of a slot
constexpr double kQuietLevel = 0.4;  // of the song's loud level
constexpr double kLoudQuantile = 0.9;
constexpr int kMinNotes = 8;

// Long blocks: the sound after the head keeps this share of the head's.
constexpr double kSustainShare = 0.5;

// Placing: one pattern per phrase.
constexpr double kPhraseBeats = 16.0;
constexpr double kFreePhraseSeconds = 8.0;
constexpr double kStepPerSecond = 400.0;
constexpr double kMinStep = 40.0;
constexpr double kMaxStep = 180.0;
constexpr double kZigzagHalf = 110.0;
constexpr double kStairStep = 120.0;
constexpr double kWaveAmplitude = 170.0;
constexpr double kWaveBeats = 8.0;

// Background cues.
constexpr int kPhraseBars = 4;
constexpr double kDarkLevel = 0.35;
constexpr float kCueStrength = 0.8f;
constexpr long kMinCueBars = 8;

// Silent rows.
constexpr int kFillStepMs = 3000;
constexpr int kFirstFillMs = 1000;

// place() casts a draw from 0 to 3 to this type, so the number of patterns must match its
// below(4).
enum class Pattern { Sweep, Zigzag, Steps, Wave };

// splitmix64: a small generator whose draws depend on the seed alone.
struct Draws {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must be above zero because it is the divisor.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

// Takes a copy because nth_element reorders it. The index is rounded down: ten values at 0.9 give
// 8.1, so index 8, the second largest.
float quantile(std::vector<float> values, double q) {
    if (values.empty()) return 0.0f;
    const size_t k = static_cast<size_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

int slotsPerBeat(ChartMaker::Density d) {
    return d == ChartMaker::Density::Easy ? 1 : d == ChartMaker::Density::Hard ? 4 : 2;
}

double minGapSeconds(ChartMaker::Density d) {
    return d == ChartMaker::Density::Easy ? 0.30 : d == ChartMaker::Density::Hard ? 0.10 : 0.14;
}

// The sound is left empty, which is what makes isVisible() false for the row.
ChartRow silentRow(int timeMs) {
    ChartRow row;
    row.timeMs = timeMs;
    row.posX = 256;
    row.type = ChartRow::kBlock;
    return row;
}

}  // namespace

// Filled in stages: pickNotes() sets time, strength, beat and quiet, classify() the three flags
// after them, place() x. Without a steady grid the flag defaults stand, so notes count as on the
// beat and become ordinary blocks.
struct ChartMaker::Note {
    double time = 0.0;
    float strength = 0.0f;
    double beat = -1.0;  // grid position in beats; negative without a grid
    bool quiet = false;
    bool onBeat = true;
    bool downbeat = false;
    bool isLong = false;
    double x = kCentreX;
};

ChartMaker::ChartMaker(const BeatAnalysis& analysis, const BeatGrid& grid, Density density, uint64_t seed)
    : analysis_(analysis), grid_(grid), density_(density), seed_(seed) {
    // Taken once here, so the analysis must already hold its envelope when the maker is built.
    loud_ = quantile(analysis_.envelope(), kLoudQuantile);
}

// Mean level of the second centred on the time, relative to the loud level; it can exceed 1. A
// loud level of zero gives 0, which reads as quiet.
double ChartMaker::level(double time) const {
    return loud_ > 0.0 ? analysis_.meanLevel(time - 0.5, time + 0.5) / loud_ : 0.0;
}

std::vector<ChartMaker::Note> ChartMaker::pickNotes() const {
    const std::vector<Onset>& onsets = analysis_.onsets();
    const double first = kFirstNoteSeconds;
    const double last = analysis_.durationSeconds() - kTailSeconds;
    std::vector<Note> candidates;
    double slot = kFreeSlotSeconds;

    if (grid_.isSteady()) {
        const int perBeat = slotsPerBeat(density_);
        slot = grid_.beatSeconds() / perBeat;
        // Counted in slots: at normal density 2 of 2 per beat leaves whole beats, at hard 2 of 4
        // leaves eighths, and at easy 1 keeps every slot.
        const long quietStep = perBeat == 4 ? 2 : perBeat;
        std::vector<bool> used(onsets.size(), false);
        const long kFirst = static_cast<long>(std::ceil(grid_.beatAt(first) * perBeat));
        const long kLast = static_cast<long>(std::floor(grid_.beatAt(last) * perBeat));
        size_t from = 0;
        for (long k = std::max(0L, kFirst); k <= kLast; ++k) {
            const double beat = static_cast<double>(k) / perBeat;
            const double t = grid_.timeOfBeat(beat);
            // beatAt() approaches its answer in a few rounds, so the slot range can be slightly
            // off and the real time is checked again.
            if (t < first || t > last) continue;
            const bool quiet = level(t) < kQuietLevel;
            // Quiet passages get blocks on the beats only (eighths when hard).
            if (quiet && k % quietStep != 0) continue;
            const float minStrength = quiet ? kQuietStrength : kMinStrength;
            while (from < onsets.size() && onsets[from].time < t - kSnapSeconds) ++from;
            // The scan start only moves forward, which needs onsets in time order. Even at hard
            // near 165 BPM slots lie about 0.09 s apart, so their 0.06 s windows do not share an
            // onset.
            long best = -1;
            for (size_t i = from; i < onsets.size() && onsets[i].time <= t + kSnapSeconds; ++i) {
                const double d = std::fabs(onsets[i].time - t);
                // Closeness makes up for weakness: an onset of strength 0.05 counts at 0.015 s
                // from the slot, but at 0.025 s it would need 0.1, or 0.2 in a quiet passage.
                const bool strong = onsets[i].strength >= minStrength ||
                                    (d <= kTightSnapSeconds && onsets[i].strength >= kTightStrength);
                if (strong && (best < 0 || onsets[i].strength > onsets[static_cast<size_t>(best)].strength))
                    best = static_cast<long>(i);
            }
            if (best < 0) continue;
            used[static_cast<size_t>(best)] = true;
            Note n;
            n.time = t;
            n.strength = onsets[static_cast<size_t>(best)].strength;
            n.beat = beat;
            n.quiet = quiet;
            candidates.push_back(n);
        }
        // Strong onsets off the grid (syncopations, fills) keep their time.
        for (size_t i = 0; i < onsets.size(); ++i) {
            const Onset& o = onsets[i];
            if (used[i] || o.strength < kOffGridStrength || o.time < first || o.time > last) continue;
            const double beat = grid_.beatAt(o.time);
            const double nearest = std::round(beat * perBeat) / perBeat;
            // An unused onset this near a slot lost to a stronger one there or belongs to a slot
            // skipped as quiet. Taking it here would double the note or undo the thinning of quiet
            // passages.
            if (std::fabs(grid_.timeOfBeat(nearest) - o.time) <= kSnapSeconds) continue;
            Note n;
            n.time = o.time;
            n.strength = o.strength;
            n.beat = beat;
            n.quiet = level(o.time) < kQuietLevel;
            candidates.push_back(n);
        }
    } else {
        for (const Onset& o : onsets) {
            if (o.strength < kFreeStrength || o.contrast < kFreeContrast || o.time < first || o.time > last)
                continue;
            Note n;
            n.time = o.time;
            n.strength = o.strength;
            n.quiet = level(o.time) < kQuietLevel;
            candidates.push_back(n);
        }
    }

    // Strongest first; a note stays when no kept note is within its gap.
    std::vector<size_t> order(candidates.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (candidates[a].strength != candidates[b].strength)
            return candidates[a].strength > candidates[b].strength;
        return candidates[a].time < candidates[b].time;
    });
    // At 120 BPM and normal density a slot is 0.25 s, so the gap is 0.2 s: neighbouring slots both
    // fit, but nothing fits between them. At hard and 165 BPM the 0.10 s floor exceeds the slot of
    // about 0.09 s, so neighbouring slots cannot both stay.
    const double baseGap = std::max(minGapSeconds(density_), kGapShare * slot);
    std::vector<Note> kept;  // sorted by time
    for (size_t i : order) {
        const Note& n = candidates[i];
        // The gap depends on the note being tried, not on its kept neighbours. The small allowance
        // keeps rounding from rejecting a note exactly one gap away.
        const double gap = baseGap * (n.quiet ? 2.0 : 1.0) - 1e-6;
        // As kept stays sorted, checking the nearest note on either side is enough.
        auto at = std::lower_bound(kept.begin(), kept.end(), n.time,
                                   [](const Note& k, double t) { return k.time < t; });
        if (at != kept.end() && at->time - n.time < gap) continue;
        if (at != kept.begin() && n.time - std::prev(at)->time < gap) continue;
        kept.insert(at, n);
    }
    // Too few notes count as none, and make() then returns an empty chart.
    if (static_cast<int>(kept.size()) < kMinNotes) kept.clear();
    return kept;
}

void ChartMaker::classify(std::vector<Note>& notes) const {
    const bool steady = grid_.isSteady();
    const double beat = steady ? grid_.beatSeconds() : 0.5;
    for (size_t i = 0; i < notes.size(); ++i) {
        Note& n = notes[i];
        // The last note has endless room after it, so only the loudness test decides whether it is
        // long.
        const double next =
            i + 1 < notes.size() ? notes[i + 1].time : std::numeric_limits<double>::infinity();
        if (steady) {
            const double nearestBeat = std::round(n.beat);
            n.onBeat = std::fabs(n.beat - nearestBeat) < 0.125;
            n.downbeat = n.onBeat && grid_.isDownbeat(static_cast<long>(nearestBeat));
        }
        if (steady && (next - n.time) / beat >= kLongFreeBeats) {
            // At 120 BPM the head is the first 0.125 s and the body runs from there to 1 s. The
            // floor on the head, a fifth of the loud level, stops a near-silent head from passing
            // merely because the body is no quieter.
            const double head = analysis_.meanLevel(n.time, n.time + 0.25 * beat);
            const double body = analysis_.meanLevel(n.time + 0.25 * beat, n.time + kLongHoldBeats * beat);
            n.isLong = head >= 0.5 * kQuietLevel * loud_ && body >= kSustainShare * head;
        }
    }
}

void ChartMaker::place(std::vector<Note>& notes) const {
    // Seeded afresh on each call, so repeated calls place notes alike. The order of the draws is
    // part of the result: adding or moving one changes the places that follow.
    Draws draws{seed_};
    const bool steady = grid_.isSteady();
    long phrase = std::numeric_limits<long>::min();
    Pattern pattern = Pattern::Sweep;
    double dir = 1.0;
    double anchor = kCentreX;
    double side = 1.0;
    double x = kCentreX;
    double previousTime = -1e9;
    double holdUntil = -1e9;
    bool first = true;
    for (Note& n : notes) {
        const long p = steady ? static_cast<long>(std::floor(n.beat / kPhraseBeats))
                              : static_cast<long>(std::floor(n.time / kFreePhraseSeconds));
        // The first note of a phrase settles its pattern; a quiet one takes the wave without a
        // pattern draw.
        if (p != phrase) {
            phrase = p;
            pattern = n.quiet ? Pattern::Wave : static_cast<Pattern>(draws.below(4));
            dir = draws.below(2) == 0 ? -1.0 : 1.0;
            anchor = 200.0 + draws.below(321);
        }
        const double dt = first ? 1.0 : n.time - previousTime;
        // Notes 0.25 s apart move 100 points; below 0.1 s the step stays at 40, and from 0.45 s on
        // at 180.
        const double step = std::clamp(kStepPerSecond * dt, kMinStep, kMaxStep);
        double target = x;
        switch (pattern) {
            case Pattern::Sweep:
                // Turns round before leaving the reach: from 600 going right by 100 would pass
                // 614, so the note lands at 500.
                if (x + dir * step > kMaxX || x + dir * step < kMinX) dir = -dir;
                target = x + dir * step;
                break;
            case Pattern::Zigzag:
                side = -side;
                target = anchor + side * std::min(kZigzagHalf, step);
                break;
            case Pattern::Steps:
                // Off-beat notes stay on the current stair, as target starts out as x.
                if (n.onBeat) {
                    if (x + dir * kStairStep > kMaxX || x + dir * kStairStep < kMinX) dir = -dir;
                    target = x + dir * kStairStep;
                }
                break;
            case Pattern::Wave: {
                // One full wave takes 8 beats, or 4 s without a grid. It follows the position in
                // the song, not the previous x.
                const double phase = steady ? n.beat / kWaveBeats : n.time / (kWaveBeats * 0.5);
                target = kCentreX + dir * kWaveAmplitude * std::sin(2.0 * kPi * phase);
                break;
            }
        }
        // Needed for the zigzag above all: an anchor of 200 less 110 gives 90, outside the reach.
        target = std::clamp(target, kMinX, kMaxX);
        if (!first) {
            double limit = dt < kCloseSeconds ? kCloseX : std::min(kMaxJump, kMaxAimSpeed * dt);
            // The aim is tied up until a long block ends, so only the time after that counts. At
            // 120 BPM a note 1.25 s after a long one has 0.25 s left and may move 275 points
            // instead of 440.
            if (previousTime < holdUntil)
                limit = std::min(limit, kMaxAimSpeed * std::max(0.0, n.time - holdUntil));
            target = x + std::clamp(target - x, -limit, limit);
        }
        x = target;
        n.x = x;
        if (n.isLong) holdUntil = n.time + kLongHoldBeats * (steady ? grid_.beatSeconds() : 0.5);
        previousTime = n.time;
        first = false;
    }
}

std::vector<ChartRow> ChartMaker::make() {
    noteCount_ = 0;
    std::vector<Note> notes = pickNotes();
    if (notes.empty()) return {};
    classify(notes);
    place(notes);

    struct Ordered {
        ChartRow row;
        int order;  // cues come before the note they share a time with
    };
    std::vector<Ordered> rows;
    const auto toMs = [](double t) { return static_cast<int>(std::lround(t * 1000.0)); };
    for (const Note& n : notes) {
        ChartRow row;
        row.timeMs = toMs(n.time);
        // Scales design points to 512ths: the centre 360 becomes 256, and the edges 106 and 614
        // become 75 and 437.
        row.posX = static_cast<int>(std::lround(n.x / kDesignWidth * 512.0));
        // Long is tested first, so an off-beat note with sustained sound is still a long block.
        if (n.isLong) {
            row.type = ChartRow::kLongBlock;
            row.sound = "d2";
            row.other = kLongOther;
        } else if (!n.onBeat) {
            row.type = ChartRow::kSmallBlock;
            row.sound = "c2";
        } else {
            row.type = ChartRow::kBlock;
            row.sound = n.downbeat ? "d1" : "c1";
        }
        rows.push_back({row, 1});
    }
    noteCount_ = static_cast<int>(notes.size());

    // Background cues on the downbeats that start phrases.
    const double beat = grid_.isSteady() ? grid_.beatSeconds() : 0.5;
    // Halved so that bar - lastCueBar cannot overflow, while still passing the minimum distance
    // for the first cue.
    long lastCueBar = std::numeric_limits<long>::min() / 2;
    bool dark = false;
    double lastFreeCue = -1e9;
    for (const Note& n : notes) {
        bool phraseStart = false;
        long bar = 0;
        if (grid_.isSteady()) {
            if (!n.downbeat) continue;
            bar = grid_.barOf(static_cast<long>(std::round(n.beat)));
            phraseStart = bar % kPhraseBars == 0 && bar != lastCueBar;
        } else {
            // Comes to 16 s since the last cue written.
            phraseStart = n.time - lastFreeCue >= kPhraseBars * kPhraseBars * beat * 2.0;
        }
        if (!phraseStart) continue;
        const double span =
            grid_.isSteady() ? kPhraseBars * BeatGrid::kBeatsPerBar * beat : kFreePhraseSeconds;
        const bool quietPhrase =
            loud_ > 0.0 && analysis_.meanLevel(n.time, n.time + span) < kDarkLevel * loud_;
        int value = -1;
        // A change between loud and quiet always gets a cue. Within loud music a new picture also
        // needs a strong note and 8 bars since the last cue; continuing quiet gets none.
        if (quietPhrase != dark) {
            value = quietPhrase ? 1 : 0;
        } else if (!quietPhrase && n.strength >= kCueStrength && bar - lastCueBar >= kMinCueBars) {
            value = 0;
        }
        if (value < 0) continue;
        dark = quietPhrase;
        lastCueBar = bar;
        lastFreeCue = n.time;
        ChartRow cue;
        cue.timeMs = toMs(n.time);
        cue.posX = 256;
        cue.type = ChartRow::kBackgroundCue;
        cue.other = value;
        rows.push_back({cue, 0});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Ordered& a, const Ordered& b) {
        return a.row.timeMs != b.row.timeMs ? a.row.timeMs < b.row.timeMs : a.order < b.order;
    });

    // Silent rows wherever the next row would be too far ahead, from the
    // start of the clock on.
    std::vector<ChartRow> out;
    const int maxGapMs = static_cast<int>(kMaxRowGapSeconds * 1000.0);
    int previous = 0;
    bool any = false;
    for (const Ordered& o : rows) {
        // With the first row at 9500 ms, fillers go in at 1000, 4000 and 7000, and the remaining
        // 2500 ms needs none. The fill step must stay below the largest gap, or a filler could
        // land past the row it leads to.
        while (o.row.timeMs - previous > maxGapMs) {
            previous = any ? previous + kFillStepMs : kFirstFillMs;
            out.push_back(silentRow(previous));
            any = true;
        }
        out.push_back(o.row);
        previous = o.row.timeMs;
        any = true;
    }
    return out;
}

// The rules of play as pure functions over plain values: how a chart row
// becomes a block and how fast it falls, how close to the crosshair a block
// must pass for each grade and what the hit scores, how the combo is felt,
// when the progress bar earns a star, how hearts are counted, how far a drag
// moves the aim, and the timings of the ready page's guide, god mode and the
// end of a song. The play layer (HomeLayer) applies them to its nodes;
// nothing here touches a node or a singleton.
#pragma once

#include <array>
#include <cmath>
#include <string>

#include "engine/base/Vec2.h"

namespace PlayRules {

// --- the song clock and spawning ----------------------------------------------

// The song clock when a song is prepared (seconds).
inline constexpr double kStartTime = 0.25;
// Rows spawn when they fall due within this many seconds of the clock.
inline constexpr float kSpawnLookAhead = 5.0f;

// Whether a row with this note time is due for spawning at `clock`.
bool isDueForSpawn(float noteTime, double clock);

// What a chart row's type code and other value make of its block.
struct BlockShape {
    // 5 for a background cue, 0.5 for a small block (code 2), other + 2 for a
    // long block (code 3), else the code itself.
    float size;
    // False only for a background cue, which is never shown.
    bool typed;
    // The other value; floored at 0 for a long block.
    float other;
};
BlockShape blockShape(float typeCode, float other);

// Whether the block carries the row's other value (a background cue); every
// other block keeps -1.
bool carriesOther(const BlockShape& shape);
// Whether the block is drawn at all: typed, with a sound key.
bool isShown(const BlockShape& shape, const std::string& soundKey);
// Whether a block of this size uses the small-block picture.
bool isSmallBlock(float size);
// Whether a shown block of this size has a tail of segments.
bool isLongBlock(float size);
// Segments of a long block's tail: one for each whole k >= 1 below size + 2
// (size + 1 for a whole size).
int segmentCount(float size);
// Whether segment k (from 1) is the tail's end piece.
bool isLastSegment(int k, float size);

// A block's start above the judgement line and its downward speed.
struct Flight {
    // Points above the line.
    double distance;
    // Points per second.
    float velocity;
};
// 300 points per half beat ahead (times the speed) plus half a step; the
// speed makes the block reach the line when the clock reads noteTime +
// checkTime. A row already due when spawned starts on the line and falls at
// the chart's pace (10 x speed x BPM points a second) rather than with an
// infinite or upward speed.
Flight blockFlight(float noteTime, float speed, double clock, float bpm, float checkTime);

// Seconds a judged block keeps falling, transparent, before it leaves; it
// moves by twice its velocity meanwhile.
inline constexpr float kFadeAwaySeconds = 2.0f;

// Whether an unjudged block at `y` has fallen past the bottom margin.
bool isBelowScreen(float y, float winHeight, float blockHeight);
// Whether a block whose y was `y` before this frame's move has crossed the
// line at `lineY`.
bool hasCrossedLine(float y, float lineY);

// Seconds from the last block done to the end of the song.
inline constexpr float kGameOverDelay = 1.0f;

// --- judgement at the line ----------------------------------------------------

// Judgement grades, as the judgement display numbers them.
enum Grade : int {
    kGradePerfect = 0,
    kGradeGreat = 1,
    kGradeMiss = 2,
    kGradePerfectPlus = 3,
};

// A block is judged once its y is less than this above the crosshair's.
inline constexpr float kHitReach = 100.0f;
// Widths of the boxes around block and crosshair that must overlap: to hit
// at all, for a "perfect" and for a "perfect+".
inline constexpr float kHitBoxWidth = 120.0f;
inline constexpr float kPerfectBoxWidth = 96.0f;
inline constexpr float kPerfectPlusBoxWidth = 72.0f;
// The boxes' height grows with the note's speed factor.
float hitBoxHeight(float speed);

// Whether the aw x ah box centred on `a` and the bw x bh box centred on `b`
// overlap, touching edges included.
bool boxesOverlap(const engine::Vec2& a, float aw, float ah, const engine::Vec2& b, float bw, float bh);
// Whether a block centred at `block` is hit by the crosshair centred at
// `crosshair`.
bool isInHitWindow(const engine::Vec2& block, const engine::Vec2& crosshair, float speed);
// The grade of a hit block by how close it passed: perfect+, perfect or
// great.
Grade gradeHit(const engine::Vec2& block, const engine::Vec2& crosshair, float speed);

// The running numbers of a song that the grades change.
struct Tally {
    int score = 0;
    int combo = 0;
    int perfectPlus = 0;
    int perfect = 0;
    int great = 0;
};
// Points of a hit with this grade, `combo` being the combo after the hit:
// 2 x min(combo, 20) + 8 (perfect+) or + 6 (perfect), 5 for a great.
int hitPoints(Grade grade, int combo);
// The tally after a judgement: perfect+ and perfect raise the combo and
// score by it, a great scores 5 and ends the combo, a miss ends the combo.
Tally afterGrade(Tally tally, Grade grade);

// --- combo feedback ----------------------------------------------------------

// From this combo on: the green flash, the glow (and later the lost-combo
// sound) and the vibration; then the line sweep and pulses; then the bright
// line and the screen-top particles.
inline constexpr int kComboGlow = 10;
inline constexpr int kComboSweep = 25;
inline constexpr int kComboBlaze = 50;

// Vibration strength after a hit at this combo: 0 below 10, 5, 10 from 25.
int shakeStrength(int combo);
// The line sweep's picture at a combo of 25 or more.
const char* sweepPicture(int combo);
// The sound of reaching this combo: 10, 25 and 50 have their own; back to 0
// with the glow on is the lost combo. Null for the others.
const char* comboSound(int combo, bool comboGlow);
// Which of the three combo labels animates (0: 1..9, 1: 10..24, 2: 25 on),
// -1 for none.
int comboLabelTier(int combo);
// Which of the three combo backdrops lights up (0: 10..24, 1: 25..49, 2: 50
// on), -1 for none.
int comboBackdropTier(int combo);

// --- progress and stars ------------------------------------------------------

inline constexpr float kProgressSpan = 100.0f;

struct Progress {
    // The bar's percentage.
    float percent;
    // Stars after this row.
    int stars;
    // A star was earned by this row.
    bool starEarned;
};
// The progress bar after `processed` of `chartLength` rows, with `stars` so
// far. At most one star per call: the first at a third of the span, the
// second at two thirds, the third at all of it.
Progress progressAfter(int processed, int chartLength, int stars, float span = kProgressSpan);

// --- hearts ------------------------------------------------------------------

inline constexpr int kMaxLives = 5;
// Seconds without losing a heart after a heart is lost.
inline constexpr float kGodModeSeconds = 2.0f;
// Seconds from the last heart lost to the revive offer.
inline constexpr float kReviveOfferDelay = 1.0f;

// Hearts at the start of a song with this HP: 1 to 5.
int startingLives(int hp);
// Hearts after a change of `delta`: from 0 (a revive) at most 5, otherwise
// at least 0.
int livesAfter(int lives, int delta);
// The cracked-glass picture for a heart lost with `lives` left before it.
const char* crackPicture(int lives);

// --- aiming ------------------------------------------------------------------

// The crosshair stays this far from either side of the window.
inline constexpr float kAimMargin = 100.0f;

// The crosshair's x after a drag of `dx`: a crosshair outside the margins is
// put back on the margin and the drag is skipped, otherwise it moves by dx x
// aim factor.
float aimedX(float x, float dx, float aimFactor, float winWidth);
// The gun model's y rotation with the crosshair at x.
float gunRotationY(float rotationY, float rotationYScale, float x, float winWidth);

// The crosshair armature's drift: each step at most 5 points per axis,
// within 10 points of its rest, every 0.5 s.
inline constexpr float kWobbleStep = 5.0f;
inline constexpr float kWobbleRange = 10.0f;
inline constexpr float kWobbleSeconds = 0.5f;
// One drift step along an axis from `from` about `rest`: up to ten draws in
// [-5, 5] from `draw()` until one stays in range, else the step back to rest.
template <class Draw>
float wobbleStep(float from, float rest, Draw&& draw) {
    for (int tries = 0; tries < 10; ++tries) {
        const float d = draw();
        if (std::fabs(from + d - rest) <= kWobbleRange) return d;
    }
    return rest - from;
}

// --- the ready page ------------------------------------------------------------

// One move of the guide hand.
struct Swipe {
    float dx;
    float seconds;
};
// The guide hand's swipe, repeated for ever; it ends where it started.
const std::array<Swipe, 11>& guideSwipe();

// The background index after `index` in a cycle of `count` pictures.
int nextBackgroundIndex(int index, int count);
// The background picture of a song's group and index.
std::string backgroundPicture(int group, int index);

// The gun the song is played with: in test group 2 a special gun song needs
// gun 16, and gun 16 gives way to gun 13 on the other songs.
int gunForSong(int chickenGroup, bool specialGunSong, int currentGun);
// The gun panel comes up by itself once this many ready pages have passed
// since it was last opened.
inline constexpr int kGunPanelEvery = 3;

}  // namespace PlayRules

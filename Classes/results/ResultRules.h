// The rules of the game-over screen as pure functions over plain values: the
// gold paid for the stars, how far into the chart the run got, which gun the
// progress goes to and how much a game adds, how the shown percentage counts
// up, and how the menu music fades back in. GameOver applies them; nothing
// here touches a node or a singleton.
#pragma once

namespace ResultRules {

// --- gold ----------------------------------------------------------------------

// The gold a song pays for one, two and three stars.
struct StarRewards {
    int one;
    int two;
    int three;
};
// What a song that is not in the catalog pays.
inline constexpr StarRewards kDefaultStarRewards{5, 10, 15};

// The reward for the stars reached: nothing below one star.
int starReward(const StarRewards& rewards, int stars);
// The gold of a finished song: the star reward plus the diamonds picked up.
int goldReward(const StarRewards& rewards, int stars, int diamonds);

// Stars of a result, limited to 0..3.
int clampStars(int stars);
// Whether the star at `index` (from 0) is one the song had not earned before.
bool isNewStar(int index, int previousBestStars);

// How far into the chart the run got, in whole percent; 0 when either count
// is 0.
int chartPercent(int processed, int noteCount);

// --- progress towards the next gun ------------------------------------------------

// Whether a catalog gun is one the progress can earn: not owned (type 0) nor
// bought (type 2), needing no stars, and not a test-group gun.
bool isProgressGun(int gunType, int needStars, bool testGroupGun);
// The progress a game adds: a reward of exactly 100 or 33 counts whole,
// any other reward x stars / d, d being the gun's index when it is 1 or
// more, else 10.
float progressGain(float rewardExp, int stars, int gunIndex);

struct ProgressStep {
    // The new progress, at most 100.
    float progress;
    // The gain reached 100: the gun is won.
    bool gunWon;
};
ProgressStep advanceProgress(float progress, float gain);
// Whether a whole percentage completes the gun (the bar starts again).
bool isProgressComplete(int percent);

// The one-time gift of a skin and a song is due on a game after the first
// while the stored reward type is 0.
bool isGiftDue(bool firstGame, int rewardType);

// The shown percentage counts up from the old value to the new one: a gain
// above 4 in five steps of gain / 5, a gain of 1 to 4 in two steps of
// gain / 2; the last step shows the full gain.
struct RatioCount {
    int steps;
    int step;
};
RatioCount ratioCount(int gain);
// The percentage shown after `tick` steps (from 1).
int ratioShown(int oldPercent, int gain, int tick);

// --- the menu music ---------------------------------------------------------------

// The menu music starts at this share of the music volume; a factor starting
// at kMusicFadeStart rises by kMusicFadeStep every kMusicFadeSeconds, the
// music follows factor x volume once the factor is above the start share,
// and the fade ends when the factor reaches 1.0 (after kMusicFadeSteps
// steps).
inline constexpr float kMusicStartShare = 0.4f;
inline constexpr float kMusicFadeStart = -1.6f;
inline constexpr float kMusicFadeStep = 0.1f;
inline constexpr float kMusicFadeSeconds = 0.1f;
inline constexpr int kMusicFadeSteps = 26;
// Factor comparisons allow for the rounding of the float steps.
inline constexpr float kFactorTolerance = 1e-4f;

// The fade factor after `steps` steps; exactly 1.0 from kMusicFadeSteps on.
float musicFadeFactor(int steps);
// Whether the music follows the factor after `steps` steps.
bool musicFollowsFactor(int steps);

}  // namespace ResultRules

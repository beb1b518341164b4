/*
 * Works out the gold, stars, gun progress and fade volume of a finished song from plain numbers.
 * The functions keep no state, so they can be called in any order; ratioShown and
 * musicFollowsFactor build on ratioCount and musicFadeFactor.
 */
#include "Classes/results/ResultRules.h"

#include <algorithm>

namespace ResultRules {

int starReward(const StarRewards& rewards, int stars) {
    switch (stars) {
        case 1:
            return rewards.one;
        case 2:
            return rewards.two;
        case 3:
            return rewards.three;
        default:
            return 0;
    }
}

int goldReward(const StarRewards& rewards, int stars, int diamonds) {
    return starReward(rewards, stars) + diamonds;
}

int clampStars(int stars) {
    return std::max(0, std::min(3, stars));
}

bool isNewStar(int index, int previousBestStars) {
    return index >= previousBestStars;
}

int chartPercent(int processed, int noteCount) {
    if (processed == 0 || noteCount == 0) return 0;
    // The cast to double avoids integer division, and the outer cast cuts off: 2 of 3 rows give
    // 66, not 67.
    return static_cast<int>(static_cast<double>(processed) / noteCount * 100.0);
}

bool isProgressGun(int gunType, int needStars, bool testGroupGun) {
    return gunType != 0 && gunType != 2 && needStars == 0 && !testGroupGun;
}

float progressGain(float rewardExp, int stars, int gunIndex) {
    if (rewardExp == 100.0f || rewardExp == 33.0f) return rewardExp;
    // Index 0 would divide by zero, hence the 10: a reward of 50 with 3 stars adds 15 there, but
    // 30 at index 5.
    const int divisor = gunIndex >= 1 ? gunIndex : 10;
    return rewardExp * static_cast<float>(stars) / static_cast<float>(divisor);
}

ProgressStep advanceProgress(float progress, float gain) {
    return {std::min(progress + gain, 100.0f), progress + gain >= 100.0f};
}

bool isProgressComplete(int percent) {
    return percent > 99;
}

bool isGiftDue(bool firstGame, int rewardType) {
    return !firstGame && rewardType == 0;
}

RatioCount ratioCount(int gain) {
    // A gain of 7 gives five steps of 1; ratioShown makes up the lost remainder at the last tick:
    // +1, +2, +3, +4, then +7.
    const int steps = gain > 4 ? 5 : 2;
    return {steps, gain / steps};
}

int ratioShown(int oldPercent, int gain, int tick) {
    const RatioCount count = ratioCount(gain);
    return tick >= count.steps ? oldPercent + gain : oldPercent + count.step * tick;
}

float musicFadeFactor(int steps) {
    // Counted in steps so that the factor lands on 1.0 exactly.
    if (static_cast<float>(steps) * kMusicFadeStep >= 1.0f - kMusicFadeStart - kFactorTolerance) return 1.0f;
    return std::min(1.0f, kMusicFadeStart + kMusicFadeStep * static_cast<float>(steps));
}

bool musicFollowsFactor(int steps) {
    // Step 20 gives about 0.4, which the tolerance keeps out; step 21, at 0.5, is the first to
    // pass.
    return musicFadeFactor(steps) > kMusicStartShare + kFactorTolerance;
}

}  // namespace ResultRules

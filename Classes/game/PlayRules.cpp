/*
 * Turns chart values, positions and running counts into the decisions of play, from spawning a row
 * to judging it and showing the result. The functions keep no state between calls: callers pass in
 * the current clock, tally, stars or hearts and store what comes back. A row is tested for being
 * due, shaped, then given its flight; at the line the hit window is tested before the grade, and
 * the grade feeds the tally, whose combo picks the sounds, pictures and vibration.
 */
#include "Classes/game/PlayRules.h"

#include <algorithm>

#include "engine/base/Rect.h"

namespace PlayRules {

bool isDueForSpawn(float noteTime, double clock) {
    // Strict: at the starting clock of 0.25 a row at 5.0 is due, while one at exactly 5.25 waits.
    return noteTime < clock + kSpawnLookAhead;
}

BlockShape blockShape(float typeCode, float other) {
    if (typeCode == 5.0f) return {5.0f, false, other};
    if (typeCode == 3.0f) {
        // A negative value counts as 0, so the shortest long block has size 2 and still passes
        // isLongBlock.
        const float floored = std::max(other, 0.0f);
        return {floored + 2.0f, true, floored};
    }
    if (typeCode == 2.0f) return {0.5f, true, other};
    return {typeCode, true, other};
}

bool carriesOther(const BlockShape& shape) {
    // Size alone is not enough: a long block whose other value is 3 also has size 5, but is typed.
    return shape.size == 5.0f && !shape.typed;
}

bool isShown(const BlockShape& shape, const std::string& soundKey) {
    return shape.typed && !soundKey.empty();
}

bool isSmallBlock(float size) {
    return size < 1.0f;
}

bool isLongBlock(float size) {
    return size > 1.0f;
}

int segmentCount(float size) {
    // For size 2 the limit is 4, so k runs 1 to 3; for 2.5 it is 4.5, so k runs 1 to 4.
    // isLastSegment uses the same limit and must change with it.
    int count = 0;
    while (static_cast<float>(count + 1) < size + 2.0f) ++count;
    return count;
}

bool isLastSegment(int k, float size) {
    return static_cast<float>(k + 1) >= size + 2.0f;
}

Flight blockFlight(float noteTime, float speed, double clock, float bpm, float checkTime) {
    // 30 / bpm is half a beat in seconds. At 120 BPM, speed 1 and 5 s ahead: 5 / 0.25 = 20 half
    // beats, plus 0.5, times 300 gives 6150 points; with checkTime 0 that is 1230 points a second.
    const double distance = 300.0 * (speed * (noteTime - clock) / (30.0 / bpm) + 0.5 * speed);
    const double timeLeft = static_cast<double>(noteTime) + checkTime - clock;
    if (timeLeft > 0.0) return {distance, static_cast<float>(distance / timeLeft)};
    return {0.0, 10.0f * speed * bpm};
}

bool isBelowScreen(float y, float winHeight, float blockHeight) {
    return y < -(winHeight + blockHeight);
}

bool hasCrossedLine(float y, float lineY) {
    return lineY > y;
}

float hitBoxHeight(float speed) {
    return 20.0f * speed;
}

bool boxesOverlap(const engine::Vec2& a, float aw, float ah, const engine::Vec2& b, float bw, float bh) {
    // The rectangle takes its corner, so half the size is taken off each centre.
    const engine::Rect boxA(a.x - aw * 0.5f, a.y - ah * 0.5f, aw, ah);
    const engine::Rect boxB(b.x - bw * 0.5f, b.y - bh * 0.5f, bw, bh);
    return boxA.intersectsRect(boxB);
}

bool isInHitWindow(const engine::Vec2& block, const engine::Vec2& crosshair, float speed) {
    const float h = hitBoxHeight(speed);
    return boxesOverlap(block, kHitBoxWidth, h, crosshair, kHitBoxWidth, h);
}

Grade gradeHit(const engine::Vec2& block, const engine::Vec2& crosshair, float speed) {
    const float h = hitBoxHeight(speed);
    // The narrowest box goes first because a closer pass fits the wider ones too. Two boxes of
    // equal width overlap while their centres are at most that width apart: 72 off is perfect+, 90
    // perfect, 110 great. No miss is returned, so isInHitWindow must have passed first.
    if (boxesOverlap(block, kPerfectPlusBoxWidth, h, crosshair, kPerfectPlusBoxWidth, h))
        return kGradePerfectPlus;
    if (boxesOverlap(block, kPerfectBoxWidth, h, crosshair, kPerfectBoxWidth, h)) return kGradePerfect;
    return kGradeGreat;
}

int hitPoints(Grade grade, int combo) {
    switch (grade) {
        case kGradePerfectPlus:
            // The combo bonus stops growing at 20, so a perfect+ gives 10 points at combo 1 and 48
            // from combo 20 on.
            return 2 * std::min(combo, 20) + 8;
        case kGradePerfect:
            return 2 * std::min(combo, 20) + 6;
        case kGradeGreat:
            return 5;
        case kGradeMiss:
            break;
    }
    return 0;
}

Tally afterGrade(Tally tally, Grade grade) {
    switch (grade) {
        case kGradePerfectPlus:
            ++tally.combo;
            ++tally.perfectPlus;
            break;
        case kGradePerfect:
            ++tally.combo;
            ++tally.perfect;
            break;
        case kGradeGreat:
            ++tally.great;
            tally.combo = 0;
            break;
        case kGradeMiss:
            tally.combo = 0;
            return tally;
    }
    // Scored after the combo has been raised, so the first perfect of a run already counts as
    // combo 1.
    tally.score += hitPoints(grade, tally.combo);
    return tally;
}

int shakeStrength(int combo) {
    if (combo >= kComboSweep) return 10;
    if (combo >= kComboGlow) return 5;
    return 0;
}

const char* sweepPicture(int combo) {
    return combo < kComboBlaze ? "game/aniLine2.png" : "game/aniLine1.png";
}

const char* comboSound(int combo, bool comboGlow) {
    // Exact matches, not thresholds: the combo rises by one per hit, so each sound comes once per
    // run.
    switch (combo) {
        case 10:
            return "mp3/10combo.mp3";
        case 25:
            return "mp3/25combo.mp3";
        case 50:
            return "mp3/50combo.mp3";
        case 0:
            return comboGlow ? "mp3/lost_combo.mp3" : nullptr;
        default:
            return nullptr;
    }
}

namespace {

// The highest of three tiers starting at rising counts that `combo`
// reaches; -1 below the first.
int tier(int combo, const int (&from)[3]) {
    // Searched from the top, so the starting counts must rise; combo 30 gives label tier 2 but
    // backdrop tier 1.
    for (int i = 2; i >= 0; --i) {
        if (combo >= from[i]) return i;
    }
    return -1;
}

}  // namespace

int comboLabelTier(int combo) {
    return tier(combo, {1, kComboGlow, kComboSweep});
}

int comboBackdropTier(int combo) {
    return tier(combo, {kComboGlow, kComboSweep, kComboBlaze});
}

Progress progressAfter(int processed, int chartLength, int stars, float span) {
    Progress progress{100.0f - span, stars, false};
    // An empty chart skips the division and earns no star.
    if (chartLength >= 1) {
        const float done = span * static_cast<float>(processed) / static_cast<float>(chartLength);
        int earned = 0;
        // Each mark also requires the star before it, so a star is not earned again on later rows.
        // With 30 rows and a span of 100, row 10 earns the first, row 20 the second and row 30 the
        // third.
        if (stars == 0 && done >= span / 3.0f) {
            earned = 1;
        } else if (stars == 1 && done >= 2.0f * span / 3.0f) {
            earned = 2;
        } else if (stars == 2 && done >= span) {
            earned = 3;
        }
        if (earned != 0) {
            progress.stars = earned;
            progress.starEarned = true;
        }
        progress.percent = done + (100.0f - span);
    }
    progress.percent = std::min(progress.percent, span);
    return progress;
}

int startingLives(int hp) {
    return std::min(std::max(hp, 1), kMaxLives);
}

int livesAfter(int lives, int delta) {
    const int after = lives + delta;
    return lives < 1 ? std::min(after, kMaxLives) : std::max(after, 0);
}

const char* crackPicture(int lives) {
    if (lives == 1) return "game/wf1_pic_7_3.png";
    if (lives == 2) return "game/wf1_pic_7_2.png";
    return "game/wf1_pic_7_1.png";
}

float aimedX(float x, float dx, float aimFactor, float winWidth) {
    // The test is on x before the drag, so one drag can overshoot: from 150 a move of -100 gives
    // 50, and the next call returns 100.
    if (x < kAimMargin) return kAimMargin;
    if (x > winWidth - kAimMargin) return winWidth - kAimMargin;
    return x + dx * aimFactor;
}

float gunRotationY(float rotationY, float rotationYScale, float x, float winWidth) {
    return rotationY - rotationYScale * (x - 0.5f * winWidth);
}

const std::array<Swipe, 11>& guideSwipe() {
    // The moves add up to 0, reaching 110 to the right and 110 to the left; a changed entry must
    // keep that sum or the repeated swipe drifts.
    static const std::array<Swipe, 11> kSwipe = {{{20.0f, 0.15f},
                                                  {30.0f, 0.15f},
                                                  {60.0f, 0.15f},
                                                  {-60.0f, 0.15f},
                                                  {-30.0f, 0.15f},
                                                  {-40.0f, 0.3f},
                                                  {-30.0f, 0.15f},
                                                  {-60.0f, 0.15f},
                                                  {60.0f, 0.15f},
                                                  {30.0f, 0.15f},
                                                  {20.0f, 0.15f}}};
    return kSwipe;
}

int nextBackgroundIndex(int index, int count) {
    // Indices start at 1; the last one, or one beyond the count, wraps to 1.
    return index < count ? index + 1 : 1;
}

std::string backgroundPicture(int group, int index) {
    return "rhymblast2/wf1_bg_" + std::to_string(group) + "_" + std::to_string(index) + ".jpg";
}

int gunForSong(int chickenGroup, bool specialGunSong, int currentGun) {
    // Outside group 2 the special song flag has no effect.
    if (chickenGroup != 2) return currentGun;
    if (specialGunSong) return 16;
    return currentGun == 16 ? 13 : currentGun;
}

}  // namespace PlayRules

// Aiming, automatic firing and the judgement of blocks at the line: grades,
// scores, combos, lives, god mode, long blocks, shot sounds and the drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PlayTestEnv.h"
#include "engine/scene/Model3D.h"
#include "engine/scene/ParticleSystem.h"

namespace playtest {
namespace {

class JudgementTest : public PlayTest {
protected:
    // Steps until `done` holds or `limit` frames have run; returns the frames.
    template <class Done>
    int stepUntil(Done done, int limit) {
        int frames = 0;
        while (!done() && frames < limit) {
            step();
            ++frames;
        }
        return frames;
    }

    // Rows every 250 ms from 1 s, all at the centre.
    static std::vector<Row> rowsEvery250ms(int count) {
        std::vector<Row> rows;
        for (int i = 0; i < count; ++i) rows.push_back(Row{1000 + 250 * i});
        return rows;
    }
};

// The horizontal distance between block and crosshair decides the grade.
TEST_F(JudgementTest, DistanceToTheCrosshairGrades) {
    struct Case {
        float offset;
        int perfectPlus, perfect, great;
        int combo, score, lives;
        const char* word;
    };
    const Case cases[] = {
        {0.0f, 1, 0, 0, 1, 10, 3, "perfect+"}, {60.0f, 1, 0, 0, 1, 10, 3, "perfect+"},
        {-90.0f, 0, 1, 0, 1, 8, 3, "perfect"}, {110.0f, 0, 0, 1, 0, 5, 3, "great"},
        {-110.0f, 0, 0, 1, 0, 5, 3, "great"},  {130.0f, 0, 0, 0, 0, 0, 2, "miss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        data()->setCurGameNum(0);  // no gun panel of its own on a third ready page
        play({{1000}});
        crosshair()->setPositionX(kCentreX - c.offset);
        step(50);
        EXPECT_TRUE(layer_->liveBlocks.empty());
        EXPECT_EQ(layer_->getPerfectPlusCount(), c.perfectPlus);
        EXPECT_EQ(layer_->getPerfectCount(), c.perfect);
        EXPECT_EQ(layer_->getGreatCount(), c.great);
        EXPECT_EQ(layer_->getCombo(), c.combo);
        EXPECT_EQ(layer_->getScore(), c.score);
        EXPECT_EQ(layer_->getLives(), c.lives);
        EXPECT_EQ(layer_->getProcessedCount(), 1);
        for (const char* word : {"perfect+", "perfect", "great", "miss"}) {
            EXPECT_EQ(child(word)->isVisible(), std::string(word) == c.word) << word;
        }
        layer_->removeFromParent();
    }
}

// Score per hit: 2 x min(combo, 20) + 8 (perfect+) or + 6 (perfect).
TEST_F(JudgementTest, ComboRaisesTheScoreUpToTwenty) {
    struct Case {
        float offset;
        int bonus;
    };
    for (const Case& c : {Case{0.0f, 8}, Case{90.0f, 6}}) {
        SCOPED_TRACE(c.bonus);
        play(rowsEvery250ms(24));
        crosshair()->setPositionX(kCentreX + c.offset);
        std::vector<int> gains;
        int last = 0;
        stepUntil(
            [&] {
                if (layer_->getScore() != last) {
                    gains.push_back(layer_->getScore() - last);
                    last = layer_->getScore();
                }
                return layer_->isGameEnded;
            },
            600);
        ASSERT_EQ(gains.size(), 24u);
        for (int combo = 1; combo <= 24; ++combo) {
            EXPECT_EQ(gains[combo - 1], 2 * std::min(combo, 20) + c.bonus) << "combo " << combo;
        }
        EXPECT_EQ(gains[9], 20 + c.bonus);   // the tenth
        EXPECT_EQ(gains[19], 40 + c.bonus);  // the twentieth and after
        EXPECT_EQ(layer_->getCombo(), 24);
        layer_->removeFromParent();
    }
}

// The combo display: labels, backdrops and sounds by tier; a great ends a
// glowing combo with the lost-combo sound.
TEST_F(JudgementTest, ComboDisplayFollowsTheTiers) {
    std::vector<Row> rows = rowsEvery250ms(51);
    rows.back().x512 = 256.0f + 100.0f * 512.0f / 720.0f;  // the 51st grades great
    play(rows);
    struct Tier {
        int combo;
        const char* label;     // the one that animates
        const char* backdrop;  // the one that fades in, or null
        const char* sound;     // or null
    };
    const Tier tiers[] = {
        {9, "mCoutShow0", nullptr, nullptr},
        {10, "mCoutShow10", "mCoutShowSp0", "mp3/10combo.mp3"},
        {25, "mCoutShow25", "mCoutShowSp10", "mp3/25combo.mp3"},
        {50, "mCoutShow25", "mCoutShowSp25", "mp3/50combo.mp3"},
    };
    for (const Tier& t : tiers) {
        SCOPED_TRACE(t.combo);
        audioEvents();
        stepUntil([&] { return layer_->getCombo() == t.combo; }, 600);
        ASSERT_EQ(layer_->getCombo(), t.combo);
        const std::vector<std::string> effects = effectsPlayed(audioEvents());
        const bool played = t.sound && std::find(effects.begin(), effects.end(), t.sound) != effects.end();
        EXPECT_EQ(played, t.sound != nullptr);
        for (const char* name : {"mCoutShow0", "mCoutShow10", "mCoutShow25"}) {
            EXPECT_EQ(child(name)->inspectText(), "X" + std::to_string(t.combo)) << name;
            EXPECT_EQ(child(name)->getNumberOfRunningActions() > 0, std::string(name) == t.label) << name;
        }
        for (const char* name : {"mCoutShowSp0", "mCoutShowSp10", "mCoutShowSp25"}) {
            EXPECT_EQ(child(name)->getNumberOfRunningActions() > 0,
                      t.backdrop && std::string(name) == t.backdrop)
                << name;
        }
    }
    audioEvents();
    stepUntil([&] { return layer_->getGreatCount() == 1; }, 120);
    EXPECT_EQ(layer_->getCombo(), 0);
    EXPECT_EQ(layer_->getLives(), 3);
    const std::vector<std::string> effects = effectsPlayed(audioEvents());
    EXPECT_NE(std::find(effects.begin(), effects.end(), "mp3/lost_combo.mp3"), effects.end());
    EXPECT_FALSE(layer_->getComboGlow());
}

TEST_F(JudgementTest, GreatAtALowComboPlaysNoLostComboSound) {
    std::vector<Row> rows = rowsEvery250ms(6);
    rows.back().x512 = 256.0f + 100.0f * 512.0f / 720.0f;
    play(rows);
    audioEvents();
    stepUntil([&] { return layer_->isGameEnded; }, 300);
    EXPECT_EQ(layer_->getGreatCount(), 1);
    const std::vector<std::string> effects = effectsPlayed(audioEvents());
    EXPECT_EQ(std::find(effects.begin(), effects.end(), "mp3/lost_combo.mp3"), effects.end());
}

// A lost heart turns god mode on for 2 s: a miss meanwhile shows "miss" and
// costs nothing.
TEST_F(JudgementTest, GodModeForTwoSecondsAfterALostHeart) {
    play({{1000}, {2000}, {3500}, {6000}});  // the last one keeps the clock going
    crosshair()->setPositionX(kCentreX + 300.0f);
    struct Check {
        int untilMs;
        int lives;
        bool godMode;
    };
    const Check checks[] = {{1100, 2, true}, {2100, 2, true}, {3100, 2, false}, {3600, 1, true}};
    for (const Check& c : checks) {
        SCOPED_TRACE(c.untilMs);
        stepUntil([&] { return layer_->mCurTime >= c.untilMs / 1000.0; }, 600);
        EXPECT_EQ(layer_->getLives(), c.lives);
        EXPECT_EQ(layer_->getGodMode(), c.godMode);
    }
    EXPECT_EQ(layer_->getProcessedCount(), 3);
    EXPECT_TRUE(child("miss")->isVisible());
    EXPECT_FALSE(layer_->isGameEnded);
}

// God mode ends exactly 2 s after the heart is lost: still on at 1.9 s and
// on the frame before, off on the 120th frame and at 2.1 s.
TEST_F(JudgementTest, GodModeEndsTwoSecondsAfterTheLoss) {
    play({{1000}, {5500}});  // the second block keeps the song going
    crosshair()->setPositionX(kCentreX + 300.0f);
    stepUntil([&] { return layer_->getLives() < 3; }, 120);
    ASSERT_EQ(layer_->getLives(), 2);
    ASSERT_TRUE(layer_->getGodMode());
    struct Sample {
        int frames;  // after the frame of the loss
        bool godMode;
    };
    int stepped = 0;
    for (const Sample& s : {Sample{114, true}, Sample{119, true}, Sample{120, false}, Sample{126, false}}) {
        step(s.frames - stepped);
        stepped = s.frames;
        EXPECT_EQ(layer_->getGodMode(), s.godMode) << s.frames << " frames";
    }
    EXPECT_EQ(layer_->getLives(), 2);
    EXPECT_FALSE(layer_->isGameEnded);
}

// Losing the last heart stops the blocks from the next frame on. The rest of
// that frame still judges (a second block crossing with it blinks and costs
// nothing more) and still spawns; the revive dialog follows 1 s later, and
// after a revive the next tap plays on.
TEST_F(JudgementTest, LastHeartStopsPlayFromTheNextFrame) {
    std::vector<Row> rows = {{1008, 100.0f}, {1008, 420.0f}};
    for (int ms = 5600; ms < 6600; ms += 10) {
        Row filler{ms};
        filler.sound = "";
        rows.push_back(filler);
    }
    play(rows);
    layer_->setLife(-2);
    ASSERT_EQ(layer_->getLives(), 1);
    BlockSprite* first = layer_->liveBlocks[0];
    BlockSprite* second = layer_->liveBlocks[1];
    int spawnedBefore = 0;
    stepUntil(
        [&] {
            if (layer_->getLives() == 0) return true;
            spawnedBefore = layer_->nextBlockIndex;
            return false;
        },
        120);
    ASSERT_EQ(layer_->getLives(), 0);
    EXPECT_TRUE(layer_->isGameEnded);
    EXPECT_TRUE(layer_->isPaused);
    EXPECT_EQ(layer_->nextBlockIndex, spawnedBefore + 1);  // that frame's spawn still ran
    EXPECT_EQ(first->getNumberOfRunningActions(), 1u);     // both blink
    EXPECT_EQ(second->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(layer_->liveBlocks[0], first);
    EXPECT_EQ(layer_->liveBlocks[1], second);
    const double stoppedAt = layer_->mCurTime;
    const float firstY = first->getPositionY();
    const int spawned = layer_->nextBlockIndex;

    step(59);
    EXPECT_EQ(layer_->mCurTime, stoppedAt);
    EXPECT_EQ(first->getPositionY(), firstY);
    EXPECT_EQ(layer_->nextBlockIndex, spawned);
    EXPECT_EQ(child("mGameReliveDialog"), nullptr);
    step();
    ASSERT_NE(child("mGameReliveDialog"), nullptr);

    child("mGameReliveDialog")->removeFromParent();
    layer_->onReliveConfirmed(nullptr);
    EXPECT_EQ(layer_->getLives(), 1);
    EXPECT_EQ(std::count(layer_->liveBlocks.begin(), layer_->liveBlocks.end(), first), 0);
    tap();
    step(5);
    EXPECT_GT(layer_->mCurTime, stoppedAt);
}

// Long-block segments play the shot but change neither score, combo,
// progress nor lives.
TEST_F(JudgementTest, LongBlockSegmentsOnlyShoot) {
    Row longRow{1000};
    longRow.type = 3.0f;
    longRow.other = 2.0f;
    struct Case {
        const char* what;
        bool followSegments;
        int shots;
    };
    for (const Case& c : {Case{"all hit", true, 6}, Case{"segments missed", false, 1}}) {
        SCOPED_TRACE(c.what);
        play({longRow});
        audioEvents();
        stepUntil([&] { return layer_->getPerfectPlusCount() == 1; }, 120);
        if (!c.followSegments) crosshair()->setPositionX(kCentreX + 300.0f);
        stepUntil([&] { return layer_->isGameEnded; }, 300);
        const std::vector<std::string> effects = effectsPlayed(audioEvents());
        EXPECT_EQ(std::count(effects.begin(), effects.end(), "cv/gun-pistol/c1.mp3"), c.shots);
        EXPECT_EQ(layer_->getScore(), 10);
        EXPECT_EQ(layer_->getCombo(), 1);
        EXPECT_EQ(layer_->getProcessedCount(), 1);
        EXPECT_EQ(layer_->getLives(), 3);
        layer_->removeFromParent();
    }
}

// Each hit bursts where the block was; finished bursts are started again
// rather than piling up, and a judged long block's glow stops.
TEST_F(JudgementTest, HitBurstsAreReusedAndGlowsStop) {
    std::vector<Row> rows;
    for (int i = 0; i < 8; ++i) rows.push_back(Row{1000 + 1000 * i});
    Row longRow{9500};
    longRow.type = 3.0f;
    longRow.other = 2.0f;
    rows.push_back(longRow);
    play(rows);
    auto bursts = [this](const std::string& file) {
        int count = 0;
        for (engine::Node* node : layer_->getChildren()) {
            auto* system = dynamic_cast<engine::ParticleSystem*>(node);
            count += system != nullptr && system->getFile() == file;
        }
        return count;
    };
    stepUntil([&] { return layer_->getPerfectPlusCount() == 8; }, 600);
    // Eight hits a second apart: the sparks of one burst may outlive the
    // next hit, no more.
    EXPECT_LE(bursts("rhymblast2/wf_kuai_1_1.plist"), 2);
    EXPECT_LE(bursts("game/lj_lz_Perfectjia_1.plist"), 2);

    ASSERT_FALSE(layer_->liveBlocks.empty());
    BlockSprite* head = layer_->liveBlocks.front();
    engine::ParticleSystem* glow = nullptr;
    for (engine::Node* node : head->getChildren()) {
        if (auto* system = dynamic_cast<engine::ParticleSystem*>(node)) glow = system;
    }
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->getFile(), "rhymblast2/wf_kuai_3_3.plist");
    EXPECT_TRUE(glow->isActive());
    stepUntil([&] { return layer_->getPerfectPlusCount() == 9; }, 600);
    EXPECT_FALSE(glow->isActive());
}

TEST_F(JudgementTest, SoundKeysPickTheShot) {
    struct Case {
        const char* key;
        const char* folder;
        const char* shot;  // or null
    };
    const Case cases[] = {
        {"c1", "cv/gun-pistol/", "cv/gun-pistol/c1.mp3"},
        {"d1", "cv/gun-pistol/", "cv/gun-pistol/d1.mp3"},
        {"empty", "cv/gun-pistol/", nullptr},
        {"c99", "cv/gun-pistol/", nullptr},
        {"c1", "", "rhymblast2/Glock.mp3"},
        {"c99", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " with '" + c.folder + "'");
        data()->getGunByID(13)->setGunMusicStr(c.folder);
        Row row{1000};
        row.sound = c.key;
        play({row});
        audioEvents();
        step(50);
        ASSERT_EQ(layer_->getPerfectPlusCount(), 1);
        std::vector<std::string> shots;
        for (const std::string& file : effectsPlayed(audioEvents())) {
            if (file.rfind("mp3/", 0) != 0) shots.push_back(file);  // not a combo or menu sound
        }
        EXPECT_EQ(shots, c.shot ? std::vector<std::string>{c.shot} : std::vector<std::string>{});
        layer_->removeFromParent();
    }
}

// A hit fires the gun: muzzle flash on the model's attach point, the recoil,
// and a vibration once the combo reaches 10.
TEST_F(JudgementTest, HitFiresTheGunModel) {
    play(rowsEvery250ms(10));
    auto* gun = dynamic_cast<engine::Model3D*>(child("mGun3D"));
    ASSERT_NE(gun, nullptr);
    java_->takeCalls();
    stepUntil([&] { return layer_->getCombo() == 1; }, 120);
    EXPECT_TRUE(gun->isForce2DQueue());
    ASSERT_NE(gun->getAttachNode("kaihuodian2"), nullptr);
    EXPECT_NE(gun->getAttachNode("kaihuodian2")->getChildByName("mFireArmature"), nullptr);
    step();
    EXPECT_EQ(gun->getPlayingAnimation(), "default");
    int shakes = 0;
    stepUntil([&] { return layer_->getCombo() == 10; }, 300);
    for (const engine::JavaCall& call : java_->takeCalls()) {
        if (call.method == "doShake") {
            ++shakes;
            EXPECT_EQ(call.args.at(0).i, 5);
        }
    }
    EXPECT_EQ(shakes, 1);
}

// The drag moves the crosshair along the line by the aim factor; past the
// 100-point margins the next event puts it back at the margin whatever the
// drag. The gun model turns with it.
TEST_F(JudgementTest, DragMovesTheCrosshairWithinTheMargins) {
    play({{9000}});
    const float factor = layer_->getAimFactor();
    EXPECT_FLOAT_EQ(factor, data()->getMovePosSc(-4));
    struct Case {
        float startX;
        float dx;
        float endX;
    };
    const Case cases[] = {
        {360.0f, 50.0f, 360.0f + 50.0f * factor},
        {360.0f, -30.0f, 360.0f - 30.0f * factor},
        {99.0f, 200.0f, 100.0f},
        {99.0f, -50.0f, 100.0f},
        {621.0f, -200.0f, 620.0f},
        {100.0f, -20.0f, 100.0f - 20.0f * factor},
    };
    engine::Node* gun = child("mGun3D");
    ASSERT_NE(gun, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startX);
        crosshair()->setPositionX(c.startX);
        drag(c.dx);
        EXPECT_NEAR(crosshair()->getPositionX(), c.endX, 1e-3);
        EXPECT_EQ(crosshair()->getPositionY(), kLineY);
        EXPECT_NEAR(gun->getRotation3D().y, -145.0f - 0.11f * (c.endX - 360.0f), 1e-3);
        EXPECT_EQ(gun->getRotation3D().x, -30.0f);
    }
}

// The visible crosshair drifts at random, never more than 10 points from
// where it was placed.
TEST_F(JudgementTest, CrosshairArmatureDriftsNearItsRest) {
    play({{30000}});
    engine::Node* armature = crosshair()->getChildByName("mCrosshairArmature");
    ASSERT_NE(armature, nullptr);
    const engine::Vec2 rest = layer_->getCrosshairRestPosition();
    const engine::Size size = crosshair()->getContentSize();
    EXPECT_EQ(rest, engine::Vec2(size.width * 0.5f, size.height * 0.5f));  // placed on the crosshair's centre
    float farthest = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        step();
        const engine::Vec2 d = armature->getPosition() - rest;
        ASSERT_LE(std::fabs(d.x), 10.0f + 1e-3f) << frame;
        ASSERT_LE(std::fabs(d.y), 10.0f + 1e-3f) << frame;
        farthest = std::max(farthest, std::max(std::fabs(d.x), std::fabs(d.y)));
    }
    EXPECT_GT(farthest, 1.0f);
}

// A finger that stays down while the game pauses (the app went to the
// background) moves nothing.
TEST_F(JudgementTest, DragIsIgnoredWhilePaused) {
    play({{9000}});
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    events->dispatchTouch(engine::TouchKind::BEGAN, engine::Vec2(300, 300));
    events->dispatchTouch(engine::TouchKind::MOVED, engine::Vec2(320, 300));
    const float x = crosshair()->getPositionX();
    EXPECT_NE(x, kCentreX);
    engine::NotificationCenter::getInstance()->postNotification("StopGame");
    ASSERT_TRUE(layer_->isPaused);
    events->dispatchTouch(engine::TouchKind::MOVED, engine::Vec2(380, 300));
    events->dispatchTouch(engine::TouchKind::ENDED, engine::Vec2(380, 300));
    EXPECT_EQ(crosshair()->getPositionX(), x);
}

}  // namespace
}  // namespace playtest

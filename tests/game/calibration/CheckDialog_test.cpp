/*
 * Checks the dialog in which a time offset is tuned while blocks of the current song fall towards
 * a line and fire a shot near it. open() prepares the store, rebuilds GameData, makes the song
 * current and then creates the dialog, which works from that data. Tests press the arrows or call
 * their callbacks directly, step frames, and read the label, the block nodes and the recorded
 * audio events. Taking the audio events also empties the record, so a test drains it before the
 * part it wants to observe.
 */
#include "Classes/calibration/CheckDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Classes/i18n/MySelfLabelTTF.h"
#include "engine/base/RefPtr.h"
#include "tests/support/GameTestEnv.h"

namespace {

// The packaged tutorial song: 100 BPM, so blocks fall 1000 points a second.
constexpr int kSong = 88306;
// Ten points a second for each beat per minute: 100 BPM gives 1000, and the 120 BPM used without a
// song gives 1200.
constexpr float kSpeed = 1000.0f;
constexpr float kHitY = 0.4f * 1280.0f;
// The default pistol's shot.
const char* const kShot = "cv/gun-pistol/d1.mp3";

// The dialog sits on an otherwise empty scene, whose touch counter stands for the game below it.
class CheckDialogTest : public gametest::GameTest {
protected:
    CheckDialogTest() : GameTest("check", 11) {}

    void SetUp() override {
        // Leaves SetUp at once when the base class failed, so no scene is built on a half-made
        // environment.
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        scene_ = gametest::runEmptyScene();
        countTouches(scene_, &gameTouches_);
    }

    void TearDown() override {
        // Drops the test's reference first, so the dialog is not held beyond the base class's own
        // clean-up.
        dialog_.reset();
        GameTest::TearDown();
    }

    void storeDefaults() override { store()->setIntegerForKey("mChickenNum", 1); }

    // Opens the dialog on a fresh start with that stored offset (none stored
    // when `stored` is false) and the song current.
    void open(float offset = 0.12f, bool stored = true, int song = kSong) {
        if (stored) {
            store()->setFloatForKey("mCheckTime", offset);
        } else {
            store()->removeKey("mCheckTime");
        }
        // A test may open twice; the earlier dialog has to leave the scene so that it does not run
        // on beside the new one.
        if (dialog_) dialog_->removeFromParent();
        // Done after the key is written, so that the new instance starts from the store and not
        // from an offset held in memory.
        GameData::destroyInstance();
        data()->addSongList(true);
        data()->setCurSong(song);
        CheckDialog* dialog = CheckDialog::create();
        ASSERT_NE(dialog, nullptr);
        dialog_.reset(dialog);
        scene_->addChild(dialog, 2001, "mCheckLayer");
        // This frame already counts towards the delay before the first round.
        step();
    }

    std::string timeText() const {
        auto* label = dynamic_cast<MySelfLabelTTF*>(findNode(dialog_.get(), "timeLabel"));
        return label ? label->getString() : "(none)";
    }
    std::vector<engine::Node*> blocks() const {
        std::vector<engine::Node*> out;
        for (engine::Node* child : dialog_->getChildren()) {
            if (child->getName().rfind("mBlock", 0) == 0) out.push_back(child);
        }
        return out;
    }
    int shots(const std::vector<engine::AudioEvent>& events) const {
        int n = 0;
        // The condition is a bool, so a shot of the default pistol adds 1 and any other event adds
        // 0.
        for (const engine::AudioEvent& e : events) n += e.op == "playEffect" && e.file == kShot;
        return n;
    }

    engine::RefPtr<CheckDialog> dialog_;
    int gameTouches_ = 0;
};

TEST_F(CheckDialogTest, TheLeftArrowReachesExactlyZeroAndStopsAtMinusOne) {
    open(0.12f, false);  // the default
    EXPECT_FLOAT_EQ(dialog_->getOffset(), 0.12f);
    EXPECT_EQ(timeText(), "0.12S");
    tap(centreOf(dialog_->getChildByName("mLeftBtn")));
    step();  // the arrow fires on the next frame
    EXPECT_EQ(timeText(), "0.11S");
    for (int i = 0; i < 11; ++i) dialog_->onLeftCallback(nullptr);
    // Compared exactly, because repeated subtraction of 0.01 in floats could leave a tiny
    // remainder. The signbit check is needed as well: a negative zero equals 0 but would print as
    // -0.00S.
    EXPECT_EQ(dialog_->getOffset(), 0.0f);
    EXPECT_FALSE(std::signbit(dialog_->getOffset()));
    EXPECT_EQ(timeText(), "0.00S");
    dialog_->onLeftCallback(nullptr);
    EXPECT_EQ(timeText(), "-0.01S");
    // From -0.01 the limit is 99 presses away; the other 51 must have no effect.
    for (int i = 0; i < 150; ++i) dialog_->onLeftCallback(nullptr);
    EXPECT_EQ(dialog_->getOffset(), -1.0f);
    EXPECT_EQ(timeText(), "-1.00S");
    // And back up through zero.
    for (int i = 0; i < 100; ++i) dialog_->onRightCallback(nullptr);
    EXPECT_EQ(dialog_->getOffset(), 0.0f);
    EXPECT_EQ(timeText(), "0.00S");
}

TEST_F(CheckDialogTest, TheRightArrowStopsAtFive) {
    open(4.99f);
    dialog_->onRightCallback(nullptr);
    EXPECT_FLOAT_EQ(dialog_->getOffset(), 5.0f);
    EXPECT_EQ(timeText(), "5.00S");
    for (int i = 0; i < 3; ++i) dialog_->onRightCallback(nullptr);
    EXPECT_FLOAT_EQ(dialog_->getOffset(), 5.0f);
    EXPECT_EQ(timeText(), "5.00S");

    // A stored value beyond the range is shown and used as it is.
    open(6.5f);
    EXPECT_EQ(timeText(), "6.50S");
    // Above the limit the right arrow does nothing: it neither raises 6.50 nor pulls it back to
    // 5.00. The left arrow still takes off 0.01.
    dialog_->onRightCallback(nullptr);
    EXPECT_EQ(timeText(), "6.50S");
    dialog_->onLeftCallback(nullptr);
    EXPECT_EQ(timeText(), "6.49S");
}

TEST_F(CheckDialogTest, ConfirmingStoresOnlyAChange) {
    open(0.12f, false);
    // Drained here so that the stopMusic found below comes from confirming, not from opening.
    engine::AudioEngine::getInstance()->takeEvents();
    tap(centreOf(dialog_->getChildByName("mOKBtn")));
    step();
    EXPECT_FALSE(store()->hasKey("mCheckTime"));
    EXPECT_EQ(dialog_->getParent(), nullptr);
    bool stopped = false;
    for (const engine::AudioEvent& e : engine::AudioEngine::getInstance()->takeEvents()) {
        stopped |= e.op == "stopMusic";
    }
    EXPECT_TRUE(stopped);

    open(0.12f, false);
    dialog_->onLeftCallback(nullptr);
    dialog_->onLeftCallback(nullptr);
    dialog_->onOKCallback(nullptr);
    // The fallback of -9 lies outside the dialog's range, so a key that was not written cannot
    // pass for a result. Two steps down from 0.12 give 0.10, in the store and in GameData alike.
    EXPECT_FLOAT_EQ(store()->getFloatForKey("mCheckTime", -9.0f), 0.10f);
    EXPECT_FLOAT_EQ(data()->getCheckTime(), 0.10f);
    EXPECT_EQ(gameTouches_, 0);  // the dialog takes every touch
}

TEST_F(CheckDialogTest, EveryEntryOfTheFirstTwentySecondsFallsAndFiresOnTime) {
    // A cue and an invisible row count as much as a block.
    writeChart(kSong, {{1000}, {2250}, {2250, 100.0f, 5.0f, ""}, {7000}, {19900}, {20500}, {25000}});
    // Chart times are in milliseconds. Five of the seven entries lie within 20 s: 1000, 2250
    // twice, 7000 and 19900.
    open(0.0f);
    engine::AudioEngine::getInstance()->takeEvents();
    EXPECT_TRUE(blocks().empty());
    // The round starts 0.5 s after opening.
    int waited = 1;
    // The count starts at 1 for the frame that open() ran, so 30 frames at 60 a second make up the
    // 0.5 s. The limit of 60 ends the loop if no round starts.
    while (blocks().empty() && waited < 60) {
        step();
        ++waited;
    }
    EXPECT_EQ(waited, 30);
    ASSERT_EQ(blocks().size(), 5u);
    // Taken: the five, then the first beyond 20 s, which ends the round.
    EXPECT_EQ(dialog_->getBlockCounter(), 6);
    EXPECT_NE(dialog_->getChildByName("mBlock1"), nullptr);
    EXPECT_NE(dialog_->getChildByName("mBlock5"), nullptr);
    // With an offset of 0 a block starts as far above the line as it falls in its own time: 512 +
    // 1000 * 1.0 = 1512.
    EXPECT_FLOAT_EQ(dialog_->getChildByName("mBlock1")->getPositionY(), kHitY + kSpeed * 1.0f);
    EXPECT_FLOAT_EQ(dialog_->getSpeed(), kSpeed);

    std::vector<engine::AudioEvent> events = engine::AudioEngine::getInstance()->takeEvents();
    std::vector<std::string> music;
    float volume = -1.0f;
    for (const engine::AudioEvent& e : events) {
        if (e.op == "playMusic") music.push_back(e.file);
        if (e.op == "musicVolume") volume = static_cast<float>(e.value);
    }
    EXPECT_EQ(music, std::vector<std::string>{"cv/88306.mp3"});
    EXPECT_FLOAT_EQ(volume, 0.8f);

    // The block of 1.0 s fires when it has fallen to 100 above the line:
    // 0.9 s into the song.
    int frames = 0;
    while (shots(engine::AudioEngine::getInstance()->takeEvents()) == 0 && frames < 120) {
        step();
        ++frames;
    }
    // Falling from 1512 to 612 at 1000 points a second takes 0.9 s, or 54 frames. A slack of one
    // and a half frames allows for the frame grid.
    EXPECT_NEAR(frames / 60.0, 0.9, 1.5 / 60.0);
    // Starts at 1 because the loop above has already drained the first shot. The two entries at
    // 2250 count separately, which makes five in all.
    int fired = 1;
    for (int i = 0; i < 60 * 20 && !blocks().empty(); ++i) {
        step();
        fired += shots(engine::AudioEngine::getInstance()->takeEvents());
    }
    EXPECT_EQ(fired, 5);
    EXPECT_TRUE(blocks().empty());

    // The next round 0.5 s later: the song again from its start.
    stepSeconds(0.55);
    EXPECT_EQ(blocks().size(), 5u);
    // Numbering runs on across rounds: the entry at 20.5 s used up 6 without leaving a block, so
    // the second round begins with 7.
    EXPECT_NE(dialog_->getChildByName("mBlock7"), nullptr);
}

TEST_F(CheckDialogTest, TheArrowsMoveTheFallingBlocksWithTheOffset) {
    writeChart(kSong, {{3000}, {5000}});
    open(0.5f);
    ASSERT_TRUE(stepUntil([this] { return !blocks().empty(); }, 1.0));
    std::vector<engine::Node*> falling = blocks();
    ASSERT_EQ(falling.size(), 2u);
    // The offset adds to the entry's time: 512 + 1000 * (0.5 + 3.0) = 4012.
    EXPECT_FLOAT_EQ(falling[0]->getPositionY(), kHitY + kSpeed * (0.5f + 3.0f));
    const float before = falling[1]->getPositionY();
    dialog_->onRightCallback(nullptr);
    // No frame runs between these calls, so the whole change comes from the arrow: 0.01 s is 10
    // points up. The two presses to the left then end 10 points below the starting height.
    EXPECT_NEAR(falling[1]->getPositionY(), before + 0.01f * kSpeed, 1e-2);
    dialog_->onLeftCallback(nullptr);
    dialog_->onLeftCallback(nullptr);
    EXPECT_NEAR(falling[1]->getPositionY(), before - 0.01f * kSpeed, 1e-2);
}

TEST_F(CheckDialogTest, WithoutASongNothingFallsAndNothingPlays) {
    open(0.12f, true, 424242);
    EXPECT_FLOAT_EQ(dialog_->getBpm(), 120.0f);
    EXPECT_FLOAT_EQ(dialog_->getSpeed(), 1200.0f);
    engine::AudioEngine::getInstance()->takeEvents();
    // Well past the 0.5 s after which a round would otherwise start.
    stepSeconds(3.0);
    EXPECT_TRUE(blocks().empty());
    for (const engine::AudioEvent& e : engine::AudioEngine::getInstance()->takeEvents()) {
        EXPECT_NE(e.op, "playMusic");
    }
}

TEST_F(CheckDialogTest, TheCrosshairWandersNearItsHome) {
    open();
    engine::Node* crosshair = dialog_->getChildByName("mCrosshair");
    ASSERT_NE(crosshair, nullptr);
    EXPECT_EQ(crosshair->inspectImage(), "rhymblast2/nzuxin_3.png");  // the pistol's
    EXPECT_EQ(dialog_->getShotSound(), kShot);
    const engine::Vec2 home(360.0f, kHitY);
    float farthest = 0.0f;
    bool moved = false;
    for (int i = 0; i < 600; ++i) {
        step();
        const engine::Vec2 at = crosshair->getPosition();
        // Keeps the larger of the two axis distances, so the limit of 20 applies to x and y
        // separately and not to the diagonal.
        farthest = std::max({farthest, std::fabs(at.x - home.x), std::fabs(at.y - home.y)});
        moved |= at.x != home.x || at.y != home.y;
    }
    EXPECT_TRUE(moved);
    EXPECT_LE(farthest, 20.0f + 1e-3f);
}

}  // namespace

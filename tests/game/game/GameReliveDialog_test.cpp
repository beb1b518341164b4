/*
 * Drives the revive dialog over a frozen game to each of its endings: timeout, decline, watched
 * video and free revive. open() puts a new dialog in the scene and empties the logs it has filled;
 * the tests then step frames, tap or call handlers, and compare callback counts, sounds and
 * analytics events. Time is counted in frames, 60 to the second, so the 3 s countdown ends on
 * frame 180. The fixture keeps its own reference to the dialog, which can therefore still be
 * queried after it has left the scene.
 */
#include "Classes/game/GameReliveDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/gui/ozkUIProgressBar.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "tests/support/AdsTestEnv.h"

namespace {

using adstest::AdsTest;
using engine::SimulatedJava;

constexpr int kSong = 88306;  // "First Shot"

class ReviveDialog : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        data()->addSongList(true);
        data()->setCurSong(kSong);
        // The frozen game below the dialog, counting the touches it gets.
        game_ = engine::Node::create();
        scene_->addChild(game_);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        // The comma expression counts the touch and then returns true, which claims it, so a touch
        // that leaks through the dialog shows up in gameTouches_.
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) { return ++gameTouches_, true; };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener, game_);
    }
    void TearDown() override {
        // The fixture's reference goes before the base class takes the environment down, so it
        // cannot keep the dialog alive beyond that.
        dialog_.reset();
        AdsTest::TearDown();
    }

    // With `free` set the tests find the free revive button, otherwise the video button. A second
    // call replaces the held reference, so the earlier dialog should have left the scene by then.
    void open(bool free) {
        GameReliveDialog* dialog = GameReliveDialog::create();
        dialog_.reset(dialog);
        dialog->setConfirmCallback([this](GameReliveDialog* sender) {
            EXPECT_EQ(sender, dialog_.get());
            ++confirms_;
        });
        dialog->setDismissCallback([this](GameReliveDialog* sender) {
            EXPECT_EQ(sender, dialog_.get());
            ++dismisses_;
        });
        // Set before initView; it comes back as the 42 in the events of the video button.
        dialog->setPercent(42);
        scene_->addChild(dialog, 1000);
        dialog->initView(free);
        openEvents_ = takeEvents();
        // Sounds made while opening are dropped, so that stepNotingSounds starts with an empty
        // log.
        takeEffects();
    }
    bool onStage() const { return dialog_->getParent() != nullptr; }
    engine::Node* child(const char* name) const { return dialog_->getChildByName(name); }
    float barPercent() const {
        auto* bar = dynamic_cast<ozkUIProgressBar*>(child("mCounterProgress"));
        // A missing bar or a child of another type gives -1, which no test expects, so the
        // comparison fails without touching a null pointer.
        return bar ? bar->getPercentage() : -1.0f;
    }
    // Steps frame by frame and notes the frame of every tick sound.
    std::vector<std::string> stepNotingSounds(int frames) {
        std::vector<std::string> heard;
        // Numbering restarts at 1 on every call: after 90 frames already stepped, a sound on frame
        // 135 is noted as 45.
        for (int i = 1; i <= frames; ++i) {
            step();
            for (const std::string& file : takeEffects()) heard.push_back(std::to_string(i) + ":" + file);
        }
        return heard;
    }
    // Frames until the decline area has popped in.
    void waitForDeclineArea() { stepSeconds(2.0); }

    engine::RefPtr<GameReliveDialog> dialog_;
    std::vector<std::string> openEvents_;  // the analytics events of initView
    engine::Node* game_ = nullptr;
    int gameTouches_ = 0;
    int confirms_ = 0;
    int dismisses_ = 0;
};

TEST_F(ReviveDialog, WithoutInputItTicksThreeTimesAndDeclinesAfter3Seconds) {
    open(false);
    EXPECT_FLOAT_EQ(barPercent(), 100);
    // The ticks fall at 0.25 s, 1.25 s and 2.25 s (frames 15, 75, 135), the
    // last one with its own sound, and the rightmost mark goes first.
    const std::vector<std::string> heard = stepNotingSounds(90);
    EXPECT_EQ(heard, (std::vector<std::string>{"15:mp3/daojishi1.mp3", "75:mp3/daojishi1.mp3"}));
    EXPECT_NEAR(barPercent(), 50, 0.01);
    // Two ticks have used up marks 668 and 667, while 666 still waits for the third. The first
    // mark has also had time to fade out completely.
    EXPECT_NE(dialog_->getChildByTag(668)->getChildByName("mTimeArmature"), nullptr);
    EXPECT_NE(dialog_->getChildByTag(667)->getChildByName("mTimeArmature"), nullptr);
    EXPECT_EQ(dialog_->getChildByTag(666)->getChildByName("mTimeArmature"), nullptr);
    EXPECT_EQ(dialog_->getChildByTag(668)->getOpacity(), 0);

    // These 89 frames bring the total to 179, one short of the end. The third tick falls on 90 +
    // 45 = 135 and leaves no ticks, yet the dialog stays: the elapsed time ends it, not the tick
    // count.
    EXPECT_EQ(stepNotingSounds(89), (std::vector<std::string>{"45:mp3/daojishi5.mp3"}));
    EXPECT_EQ(dialog_->getTicksLeft(), 0);
    EXPECT_EQ(dismisses_, 0);
    EXPECT_TRUE(onStage());
    step();  // frame 180: 3.0 s
    EXPECT_EQ(dismisses_, 1);
    EXPECT_EQ(confirms_, 0);
    EXPECT_FALSE(onStage());
    stepSeconds(2);
    EXPECT_EQ(dismisses_, 1);
}

TEST_F(ReviveDialog, OpeningReportsTheSongAndClosesThePausePanel) {
    // An empty node under the pause panel's name is enough, since the panel is looked up by name.
    scene_->addChild(engine::Node::create(), 0, "mBgLayer");
    open(true);
    EXPECT_EQ(scene_->getChildByName("mBgLayer"), nullptr);
    EXPECT_EQ(dialog_->getSongName(), "First Shot");
    EXPECT_EQ(openEvents_, (std::vector<std::string>{"enter_revive|SONG_NAME|First Shot"}));
}

TEST_F(ReviveDialog, TheGameBelowGetsNoTouch) {
    open(false);
    step();
    tap(engine::Vec2(20, 1200));
    tap(engine::Vec2(360, 640));
    EXPECT_EQ(gameTouches_, 0);
}

TEST_F(ReviveDialog, TheDeclineAreaPopsInAfter1Point5Seconds) {
    open(false);
    engine::Node* decline = child("noBtn");
    ASSERT_NE(decline, nullptr);
    // 84 frames are 1.4 s, just before the pop-in. The 6 that follow reach 1.5 s, then 12 frames
    // grow the area past full size to 1.2 and 12 more settle it at 1.0, so it is ready after 114
    // frames.
    step(84);
    EXPECT_FLOAT_EQ(decline->getScale(), 0);
    tap(centreOf(decline));  // nothing to hit yet
    step(6);
    EXPECT_EQ(dismisses_, 0);
    EXPECT_NEAR(decline->getScale(), 0, 1e-3);  // 1.5 s
    step(12);
    EXPECT_NEAR(decline->getScale(), 1.2f, 1e-3);
    step(12);
    EXPECT_NEAR(decline->getScale(), 1.0f, 1e-3);
}

TEST_F(ReviveDialog, DecliningTwiceDismissesOnce) {
    open(false);
    waitForDeclineArea();
    engine::Node* decline = child("noBtn");
    // The point is kept because the second tap has to land on the same spot after the dialog has
    // gone.
    const engine::Vec2 at = centreOf(decline);
    // The countdown has already ticked during the wait; clearing those sounds leaves only the
    // button's own.
    takeEffects();
    tap(at);
    step();
    EXPECT_EQ(dismisses_, 1);
    EXPECT_FALSE(onStage());
    EXPECT_EQ(takeEffects(), (std::vector<std::string>{"mp3/btn.mp3"}));
    tap(at);
    // Direct calls bypass touch dispatch, so here the dialog itself has to ignore a decline that
    // comes after it was dismissed.
    dialog_->noBtnCallback(nullptr);
    dialog_->onCancelClick(nullptr);
    step();
    EXPECT_EQ(dismisses_, 1);
    EXPECT_EQ(confirms_, 0);
}

TEST_F(ReviveDialog, AWatchedVideoRevives) {
    open(false);
    stepSeconds(0.5);  // one tick used
    engine::Node* video = child("videoBtn");
    ASSERT_NE(video, nullptr);
    tap(centreOf(video));
    // Keys and values pair up by position: the timer is 1 after one tick, and the percentage is
    // the one given in open().
    EXPECT_EQ(takeEvents(),
              (std::vector<std::string>{"click_revive_adrevive|SONG_NAME;timer;percent|First Shot;1;42",
                                        "ad_reward_shouldshow|type;placement|revive;gamepage"}));
    EXPECT_EQ(takeCalls(adstest::kAdmob, "showRewardedAd").size(), 1u);
    EXPECT_TRUE(dialog_->isWaitingForVideo());
    const float left = dialog_->getRemainingTime();
    stepSeconds(0.9);
    EXPECT_FLOAT_EQ(dialog_->getRemainingTime(), left);  // the countdown waits
    EXPECT_EQ(confirms_, 0);
    stepSeconds(0.6);  // viewed at 1.0 s, seen by the poll at 1.5 s
    EXPECT_EQ(confirms_, 1);
    EXPECT_FALSE(onStage());
    EXPECT_EQ(scene_->getChildByName(GameData::kVideoMcName), nullptr);
    // The result is put back to pending along with the removal of the polling node, so a later
    // request does not start with this one's outcome.
    EXPECT_EQ(data()->getVideoCallbackNum(), GameData::kVideoPending);
    EXPECT_EQ(
        takeEvents(),
        (std::vector<std::string>{"click_revive_adrevive_success|SONG_NAME;timer;percent|First Shot;1;42"}));
    // Only 2.5 s of the countdown were left, so a timer still running would have dismissed the
    // dialog within these 4 s.
    stepSeconds(4);
    EXPECT_EQ(dismisses_, 0);
    EXPECT_EQ(confirms_, 1);
}

TEST_F(ReviveDialog, AVideoClosedEarlyResumesTheCountdownWhereItStopped) {
    java_->setAdsMode(SimulatedJava::AdsMode::Canceled);
    open(false);
    stepSeconds(1.0);
    const float left = dialog_->getRemainingTime();
    EXPECT_NEAR(left, 2.0f, 1e-4);
    dialog_->onVideoBtnCallback(child("videoBtn"));
    // Had the countdown run on during the video, 0.5 s would be left here instead of 2.0 s.
    stepSeconds(1.5);  // closed at 1.0 s, seen by the poll at 1.5 s
    EXPECT_FALSE(dialog_->isWaitingForVideo());
    EXPECT_TRUE(dialog_->isCountingDown());
    EXPECT_EQ(scene_->getChildByName(GameData::kVideoMcName), nullptr);
    EXPECT_NEAR(dialog_->getRemainingTime(), left, 1e-4);
    step(119);
    EXPECT_EQ(dismisses_, 0);
    step();  // the 2.0 s that were left have run out
    EXPECT_EQ(dismisses_, 1);
    EXPECT_EQ(confirms_, 0);
}

TEST_F(ReviveDialog, APendingVideoRequestStopsTheCountdownAndNothingElse) {
    // The other request occupies the video node, so the dialog's own request is refused: no ad is
    // shown and it does not wait for one, but the countdown has already been stopped.
    ASSERT_TRUE(data()->addVideoMc());  // another screen's request, freed after 10 s
    open(false);
    step(30);
    dialog_->onVideoBtnCallback(child("videoBtn"));
    EXPECT_TRUE(takeCalls(adstest::kAdmob, "showRewardedAd").empty());
    EXPECT_FALSE(dialog_->isWaitingForVideo());
    const float left = dialog_->getRemainingTime();
    // Long enough to outlast both the 2.5 s left on the countdown and the other request. The
    // decline area pops in meanwhile, as it does not depend on the countdown.
    stepSeconds(10);
    EXPECT_FLOAT_EQ(dialog_->getRemainingTime(), left);
    EXPECT_EQ(dismisses_ + confirms_, 0);
    // Once the other request has gone the player can still decline.
    EXPECT_EQ(scene_->getChildByName(GameData::kVideoMcName), nullptr);
    tap(centreOf(child("noBtn")));
    step();
    EXPECT_EQ(dismisses_, 1);
}

TEST_F(ReviveDialog, TheFreeReviveReportsTheTimerValue) {
    // The ticks fall on frames 15 and 75, so the presses come after none, one and two of them. The
    // free revive reports 3 plus the ticks used, whereas the video button reports the ticks alone.
    const struct {
        int frames;  // before the press
        const char* timer;
    } cases[] = {
        {5, "3"},   // before the first tick
        {20, "4"},  // after one tick
        {80, "5"},  // after two
    };
    for (const auto& c : cases) {
        // All cases share one fixture, so the counts of the previous round must be cleared.
        confirms_ = dismisses_ = 0;
        open(true);
        ASSERT_NE(dialog_->getChildByName("fuhuo/fh_bt_1.png"), nullptr);
        engine::Node* button = dialog_->getChildByName("fuhuo/fh_bt_1.png");
        EXPECT_NE(button->getChildByName("mBtnArmature"), nullptr);  // the pointing arrow
        step(c.frames);
        tap(centreOf(button));
        step();
        EXPECT_EQ(confirms_, 1) << c.frames;
        EXPECT_FALSE(onStage());
        EXPECT_EQ(takeEvents(),
                  (std::vector<std::string>{std::string("rookie_freeerevive|timer|") + c.timer}));
        // Longer than a whole countdown, so a timer that survived the revive would show up as a
        // dismissal.
        stepSeconds(3.5);
        EXPECT_EQ(dismisses_, 0) << c.frames;
        EXPECT_EQ(confirms_, 1);
    }
}

}  // namespace

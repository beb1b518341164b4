/*
 * Checks the dialog that sets a sensitivity step from -10 to 40 by dragging a cursor along a track
 * or pressing one of three presets. The tests compare the cursor's place, the bar's fill, the
 * label and the highlighted preset with values worked out from the step. open() sets or clears the
 * stored step, drops GameData and then creates the dialog, so it starts from the store as a new
 * game would. Confirming calls the finish callback, which the fixture counts, and writes a changed
 * step back to the same key.
 */
#include "Classes/calibration/SensitivityDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/gui/ozkUIProgressBar.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "tests/support/GameTestEnv.h"

namespace {

// Fifty steps share the track, so one step is 572 / 50 = 11.44 points wide.
constexpr float kTrackWidth = 572.0f;
constexpr const char* kStepKey = "mSensitivityNum";

// The cursor's place on the track for a step.
float xOfStep(int step) {
    // Adding 10 moves the lowest step to 0: step -10 lies at 0, -4 at 572 * 6 / 50 = 68.64 and 40
    // at 572.
    return kTrackWidth * (step + 10) / 50.0f;
}

class Sensitivity : public gametest::GameTest {
protected:
    Sensitivity() : GameTest("sens", 1) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        scene_ = gametest::runEmptyScene();
        // The game under the dialog, counting the touches it gets.
        countTouches(scene_, &gameTouches_);
    }

    void TearDown() override {
        // The finish callback captures the fixture, so the test lets go of the dialog while the
        // fixture is still whole.
        dialog_.reset();
        GameTest::TearDown();
    }

    void storeDefaults() override { store()->setIntegerForKey("mChickenNum", 1); }

    // Opens the dialog on a fresh start of the game with that stored step
    // (none stored when `stored` is false).
    void open(int step = -4, bool stored = true) {
        if (stored) {
            store()->setIntegerForKey(kStepKey, step);
        } else {
            store()->removeKey(kStepKey);
        }
        GameData::destroyInstance();
        SensitivityDialog* dialog = SensitivityDialog::create();
        // The test holds its own reference, so the dialog can be examined, and called again, after
        // it has left the scene.
        dialog_.reset(dialog);
        dialog->setFinishCallback([this](SensitivityDialog* sender) {
            EXPECT_EQ(sender, dialog_.get());
            ++finished_;
        });
        scene_->addChild(dialog, 2001, "mSensitivityLayer");
        // The parameter named step hides the inherited method of the same name, so the call has to
        // be qualified.
        Sensitivity::step();
        // Sounds made while opening are thrown away; what a test reads later comes from its own
        // actions.
        engine::AudioEngine::getInstance()->takeEvents();
    }

    engine::Node* find(const std::string& name, engine::Node* from = nullptr) const {
        return findNode(from ? from : dialog_.get(), name);
    }
    engine::Node* cursor() const { return find("mGuangBiao"); }
    std::string label() const {
        auto* text = dynamic_cast<MySelfLabelTTF*>(find("mLabel"));
        return text ? text->getString() : "(none)";
    }
    float fill() const {
        auto* bar = dynamic_cast<ozkUIProgressBar*>(find("mXianBar"));
        // -1 lies outside the bar's percentages, so a missing bar cannot match an expected fill.
        return bar ? bar->getPercentage() : -1.0f;
    }
    engine::Node* preset(int tag) const { return find("bg1")->getChildByTag(tag); }
    // The presets whose highlight frame shows.
    std::vector<int> highlighted() const {
        std::vector<int> shown;
        for (int tag = 0; tag < 3; ++tag) {
            // The frames share one name, so the lookup starts at the preset and not at the dialog.
            if (preset(tag)->getChildByName("kuang")->isVisible()) shown.push_back(tag);
        }
        return shown;
    }

    engine::RefPtr<SensitivityDialog> dialog_;
    int finished_ = 0;
    int gameTouches_ = 0;
};

TEST_F(Sensitivity, OpeningShowsTheStoredStep) {
    // The label goes from 1.00 to 3.50 over the fifty steps, 0.05 a step: step -4 gives 1.00 + 6 *
    // 0.05 = 1.30. The fill grows by 2% a step, which makes 12% in the same case.
    const struct {
        int stored;
        int step;
        const char* label;
    } cases[] = {
        {40, 40, "3.50"},    // the top of the range
        {-10, -10, "1.00"},  // the bottom
        {-4, -4, "1.30"},    // the default
        {55, 40, "3.50"},    // out of range: clamped when read
        {-11, -10, "1.00"},  // below the range
    };
    for (const auto& c : cases) {
        open(c.stored);
        EXPECT_EQ(dialog_->getStep(), c.step) << c.stored;
        EXPECT_EQ(label(), c.label) << c.stored;
        EXPECT_NEAR(cursor()->getPositionX(), xOfStep(c.step), 1e-3) << c.stored;
        EXPECT_NEAR(fill(), (c.step + 10) * 2.0f, 1e-3) << c.stored;
        // open() leaves an earlier dialog in the scene, so the loop takes each one out before the
        // next.
        dialog_->removeFromParent();
    }
    open(0, false);  // nothing stored: the default step
    EXPECT_EQ(label(), "1.30");
}

TEST_F(Sensitivity, OpeningHighlightsThePresetOfTheStep) {
    const struct {
        // Presets 0, 1 and 2 stand for steps 0, 10 and 20. The highlight needs an exact match: 7
        // is close to 10 and still lights none.
        int step;
        std::vector<int> shown;
    } cases[] = {{0, {0}}, {10, {1}}, {20, {2}}, {7, {}}, {-4, {}}, {40, {}}};
    for (const auto& c : cases) {
        open(c.step);
        EXPECT_EQ(highlighted(), c.shown) << c.step;
        dialog_->removeFromParent();
    }
}

TEST_F(Sensitivity, APresetSetsItsStepAndSnapsTheCursor) {
    open(-4);
    tap(centreOf(preset(2)));
    step();  // the button fires on the next frame
    EXPECT_EQ(dialog_->getStep(), 20);
    EXPECT_EQ(highlighted(), (std::vector<int>{2}));
    // A preset puts the cursor exactly on the step's place, here 572 * 30 / 50 = 343.2, while a
    // drag may leave it between two steps.
    EXPECT_NEAR(cursor()->getPositionX(), xOfStep(20), 1e-3);
    EXPECT_EQ(label(), "2.50");
    EXPECT_NEAR(fill(), 60, 1e-3);
    bool clicked = false;
    for (const engine::AudioEvent& e : engine::AudioEngine::getInstance()->takeEvents()) {
        clicked |= e.op == "playEffect" && e.file == "mp3/btn.mp3";
    }
    EXPECT_TRUE(clicked);
}

TEST_F(Sensitivity, DraggingInsideTheRangeFollowsTheFinger) {
    // The step is (int)(x / 11.44 - 10) of the cursor's track position x,
    // truncated towards zero.
    const struct {
        int start;
        float dx;  // in two moves: a third, then the rest
        // Truncation shows below zero: 98.64 / 11.44 - 10 = -1.38 becomes -1, where rounding down
        // would give -2.
        int step;
        const char* label;
    } cases[] = {
        {10, 30, 12, "2.10"},   // 228.8 + 30: 12.62
        {-4, 30, -1, "1.45"},   // 68.64 + 30: -1.38
        {-4, -30, -6, "1.20"},  // 68.64 - 30: -6.62
        {20, 5, 20, "2.50"},    // 343.2 + 5 stays on step 20
    };
    for (const auto& c : cases) {
        open(c.start);
        const float start = cursor()->getPositionX();
        // The two moves are relative and add up to dx, so the cursor has to gather the movement
        // over several events.
        drag(centreOf(cursor()), {c.dx / 3, c.dx * 2 / 3});
        EXPECT_EQ(dialog_->getStep(), c.step) << c.start << " " << c.dx;
        EXPECT_NEAR(cursor()->getPositionX(), start + c.dx, 1e-3);  // not snapped
        EXPECT_EQ(label(), c.label);
        // The fill is compared only where the step changed. It then follows the cursor's real
        // place and not the step: 258.8 / 572 is 45.2% in the first case, where step 12 alone
        // would give 44%.
        if (c.step != c.start) {
            EXPECT_NEAR(fill(), (start + c.dx) / kTrackWidth * 100, 1e-3);
        }
        dialog_->removeFromParent();
    }
}

TEST_F(Sensitivity, DraggingPastAnEndStopsThereAndSnaps) {
    open(-4);
    // From 68.64 the first move would end at 668.64, beyond the track's 572, and the second goes
    // further still; the cursor has to stay at the end.
    drag(centreOf(cursor()), {600, 300});
    EXPECT_EQ(dialog_->getStep(), 40);
    EXPECT_NEAR(cursor()->getPositionX(), kTrackWidth, 1e-3);
    EXPECT_EQ(label(), "3.50");
    EXPECT_NEAR(fill(), 100, 1e-3);

    // Back to the left: the step follows again, then stops at the other end.
    drag(centreOf(cursor()), {-3 * 11.44f - 1});
    // 572 - 35.32 = 536.68, and 536.68 / 11.44 - 10 = 36.91 is cut to 36. The extra point keeps
    // the cursor off the exact border of step 37, where float rounding could decide the result.
    EXPECT_EQ(dialog_->getStep(), 36);
    drag(centreOf(cursor()), {-2000, -50});
    EXPECT_EQ(dialog_->getStep(), -10);
    EXPECT_NEAR(cursor()->getPositionX(), 0, 1e-3);
    EXPECT_EQ(label(), "1.00");
}

TEST_F(Sensitivity, ADragStartsOnlyNearTheCursor) {
    const struct {
        float offset;  // from the cursor's right edge
        bool drags;
    } cases[] = {{-20, true}, {39, true}, {41, false}};
    // The grab area ends between 39 and 41 points beyond the cursor's edge, so the last two cases
    // bracket its limit.
    for (const auto& c : cases) {
        open(-4);
        const float halfWidth = cursor()->getBoundingBox().size.width * 0.5f;
        drag(centreOf(cursor()) + engine::Vec2(halfWidth + c.offset, 0), {100});
        // A move of 100 points is more than eight steps, so a cursor that was caught cannot still
        // be on step -4.
        EXPECT_EQ(dialog_->getStep() != -4, c.drags) << c.offset;
        dialog_->removeFromParent();
    }
}

TEST_F(Sensitivity, TheGameBelowGetsNoTouch) {
    open(-4);
    // One touch near the corner, away from the cursor, and one drag on it: the dialog has to keep
    // both from the scene below.
    tap(engine::Vec2(10, 10));
    drag(centreOf(cursor()), {50});
    EXPECT_EQ(gameTouches_, 0);
}

TEST_F(Sensitivity, ConfirmingWithoutAChangeWritesNothing) {
    open(0, false);
    dialog_->onQuitCallback(nullptr);
    EXPECT_EQ(finished_, 1);
    // Nothing was stored before, so an absent key shows that closing did not write the default
    // step either.
    EXPECT_FALSE(store()->hasKey(kStepKey));
    EXPECT_EQ(dialog_->getParent(), nullptr);
    dialog_->onQuitCallback(nullptr);  // closed already
    EXPECT_EQ(finished_, 1);
}

TEST_F(Sensitivity, ConfirmingStoresTheNewStep) {
    open(-4);
    tap(centreOf(preset(1)));
    step();
    tap(centreOf(find("Check/jswq_bt_3.png")));
    step();
    EXPECT_EQ(finished_, 1);
    // The fallback 0 differs from 10, so a key that was not written would fail here.
    EXPECT_EQ(store()->getIntegerForKey(kStepKey, 0), 10);
    EXPECT_EQ(GameData::getInstance()->getSensitivityNum(), 10);
    EXPECT_EQ(scene_->getChildByName("mSensitivityLayer"), nullptr);
}

TEST_F(Sensitivity, TextsStayInsideTheirButtonsAndFollowALanguageChange) {
    // Each label's width on screen against the box it sits in.
    auto fits = [](engine::Node* label, engine::Node* box) {
        // The content size is taken before scaling, so the label's own scale is multiplied in to
        // get its drawn width.
        return label->getContentSize().width * label->getScaleX() <= box->getContentSize().width;
    };
    open(-4);
    // Changed while the dialog is open and checked without a frame in between: texts and scales
    // have to follow within the call.
    MultiLanguageManager::getInstance()->changeLanguage(MultiLanguageManager::kRussian);
    engine::Node* badge = find("dikuang");
    auto* badgeLabel = dynamic_cast<engine::Label*>(badge->getChildByName("mDefaultLabel"));
    ASSERT_NE(badgeLabel, nullptr);
    EXPECT_EQ(badgeLabel->getString(), "По умолчанию");
    EXPECT_LT(badgeLabel->getScaleX(), 1.0f);  // too long at its size: shrunk
    EXPECT_TRUE(fits(badgeLabel, badge));
    for (int tag = 0; tag < 3; ++tag) {
        EXPECT_TRUE(fits(preset(tag)->getChildByName("mPresetLabel"), preset(tag))) << tag;
    }
    // Back in English the short text is shown at its own size again.
    MultiLanguageManager::getInstance()->changeLanguage(MultiLanguageManager::kEnglish);
    EXPECT_EQ(badgeLabel->getString(), "Default");
    // The scale has to be worked out anew for each text; keeping the one from the longer text
    // would leave the short one small.
    EXPECT_FLOAT_EQ(badgeLabel->getScaleX(), 1.0f);
}

}  // namespace

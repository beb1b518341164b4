/*
 * Walks the rating dialog through its panels: stars on bg1, a questionnaire on bg2 and thanks on
 * bg4. The rate button is the fork: two stars lead to the questionnaire, five to the store page,
 * which also writes two flags and ends the dialog. When it ends, the dialog runs its finish
 * callback and leaves its parent. The tests tap the buttons at their centres, give a new panel
 * time to pop in before using it, and then read the nodes, the recorded Java calls and the key
 * store.
 */
#include "Classes/menus/EvaluationDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/gui/MySprite.h"
#include "Classes/platform/FunctionLibrary.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "tests/support/GameTestEnv.h"

namespace {

class EvaluationDialogTest : public gametest::GameTest {
protected:
    EvaluationDialogTest() : GameTest("rating", 5) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        scene_ = gametest::runEmptyScene();
        // The game below the dialog, counting the touches it gets.
        countTouches(scene_, &gameTouches_);
        EvaluationDialog* dialog = EvaluationDialog::create();
        ASSERT_NE(dialog, nullptr);
        // This reference keeps the dialog alive after it removes itself from the scene, so the
        // tests can still ask for its parent and panels.
        dialog_.reset(dialog);
        dialog->setFinishCallback([this](engine::Node* sender) {
            EXPECT_EQ(sender, dialog_.get());
            ++finished_;
        });
        scene_->addChild(dialog, 2001, "mEvaluationDialog");
        stepSeconds(0.3);  // the panel has popped in
        // Forgets what opening recorded, so later counts cover the test's own actions.
        forgetRecords();
    }

    void TearDown() override {
        // The reference is dropped first, so it cannot outlive what the base TearDown takes down.
        dialog_.reset();
        GameTest::TearDown();
    }

    engine::Node* panel(const char* name) const { return dialog_->getChildByName(name); }
    engine::Node* in(const char* panelName, const std::string& name) const {
        engine::Node* p = panel(panelName);
        // bg2 and bg4 do not exist until their step is reached; a missing panel gives null here
        // instead of a crash.
        return p ? p->getChildByName(name) : nullptr;
    }
    // A tap on the node and the frames its button needs to fire and recover.
    void press(engine::Node* node) {
        // A fatal failure ends just this helper; the calling test goes on with its next line.
        ASSERT_NE(node, nullptr);
        tap(centreOf(node));
        stepSeconds(0.1);
    }
    void pressStar(int n) { press(in("bg1", "mStar" + std::to_string(n))); }
    std::vector<std::string> starPictures() const {
        std::vector<std::string> out;
        for (int n = 1; n <= 5; ++n) out.push_back(in("bg1", "mStar" + std::to_string(n))->inspectImage());
        return out;
    }
    std::string text(engine::Node* node) const {
        auto* label = dynamic_cast<engine::Label*>(node);
        return label ? label->getString() : "(none)";
    }
    int rateCalls() {
        int n = 0;
        for (const engine::JavaCall& call : java_->takeCalls()) {
            // Other Java calls may be recorded too, so both class and method have to match; the
            // bool adds 1 or 0.
            n += call.className == FunctionLibrary::kJavaClassName && call.method == "doRate";
        }
        return n;
    }
    // Asks whether the keys exist, not for their values, so even a stored false counts as
    // something written.
    bool storedNothing() { return !store()->hasKey("mIsRate") && !store()->hasKey("mEvaluationState"); }
    // Into the questionnaire with two stars.
    void openQuestionnaire() {
        pressStar(2);
        press(in("bg1", "mEvaluationBtn"));
        ASSERT_NE(panel("bg2"), nullptr);
        stepSeconds(0.3);
    }

    engine::RefPtr<EvaluationDialog> dialog_;
    int finished_ = 0;
    int gameTouches_ = 0;
};

TEST_F(EvaluationDialogTest, TheRateButtonStaysHiddenUntilAStarIsChosen) {
    engine::Node* rate = in("bg1", "mEvaluationBtn");
    ASSERT_NE(rate, nullptr);
    EXPECT_FALSE(rate->isVisible());
    EXPECT_EQ(in("bg1", "mInfo"), nullptr);
    // Taps the spot where the hidden button lies, which must neither open the questionnaire nor
    // ask for a rating.
    tap(centreOf(rate));
    stepSeconds(0.1);
    EXPECT_EQ(panel("bg2"), nullptr);
    EXPECT_EQ(rateCalls(), 0);
    EXPECT_EQ(gameTouches_, 0);  // the mask takes every touch

    pressStar(3);
    EXPECT_TRUE(rate->isVisible());
    EXPECT_EQ(starPictures(), (std::vector<std::string>{"Evaluation1/wjx2.png", "Evaluation1/wjx2.png",
                                                        "Evaluation1/wjx2.png", "Evaluation1/wjx1.png",
                                                        "Evaluation1/wjx1.png"}));
    EXPECT_EQ(text(in("bg1", "mInfo")), "It's OK");
    pressStar(1);
    // Index 1 is the second star. Going from three stars down to one has to darken it again.
    EXPECT_EQ(starPictures()[1], "Evaluation1/wjx1.png");
    EXPECT_EQ(text(in("bg1", "mInfo")), "Terrible");
    EXPECT_EQ(dialog_->getStars(), 1);
}

TEST_F(EvaluationDialogTest, ThreeThenFiveStarsGoToTheStorePage) {
    pressStar(3);
    pressStar(5);
    EXPECT_EQ(text(in("bg1", "mInfo")), "Love it!");
    press(in("bg1", "mEvaluationBtn"));
    EXPECT_EQ(rateCalls(), 1);
    // In this check and the next, the default is the opposite of the expected value, so a key that
    // was never written would fail.
    EXPECT_FALSE(store()->getBoolForKey("mEvaluationState", true));
    EXPECT_TRUE(store()->getBoolForKey("mIsRate", false));
    EXPECT_EQ(finished_, 1);
    EXPECT_EQ(dialog_->getParent(), nullptr);
    EXPECT_EQ(panel("bg2"), nullptr);
}

TEST_F(EvaluationDialogTest, TheSubmitButtonFollowsTheTickedReasons) {
    openQuestionnaire();
    EXPECT_FALSE(panel("bg1")->isVisible());
    auto* submit = dynamic_cast<MySprite*>(in("bg2", "mEvaluationBtn"));
    ASSERT_NE(submit, nullptr);
    engine::Node* label = submit->getChildByName("mEvaluationBtnLabel");
    // Packs the enabled flag, the button's opacity and the caption's opacity into one string:
    // 0/150/150 is disabled and dimmed, 1/255/255 is ready. The caption is read separately because
    // it has to dim along with the button.
    auto look = [&] {
        return std::to_string(submit->isEnabled()) + "/" + std::to_string(submit->getOpacity()) + "/" +
               std::to_string(label->getOpacity());
    };
    EXPECT_EQ(look(), "0/150/150");
    press(submit);  // disabled: nothing
    EXPECT_EQ(panel("bg4"), nullptr);

    engine::Node* first = in("bg2", "mReason0");
    engine::Node* second = in("bg2", "mReason3");
    press(first);
    EXPECT_EQ(look(), "1/255/255");
    EXPECT_EQ(first->getTag(), 1);
    EXPECT_EQ(first->getChildByName("getIdel")->inspectImage(), "Evaluation1/hp_gou1.png");
    EXPECT_EQ(first->getChildByName("getLabel")->getColor(), engine::Color3B(181, 255, 247));
    // With the first reason ticked, the count goes to 2 here and back to 1 with the next press, so
    // unticking one reason must not disable the button.
    press(second);
    press(first);  // one still ticked: still enabled
    EXPECT_EQ(dialog_->getTickedReasons(), 1);
    EXPECT_EQ(look(), "1/255/255");
    EXPECT_EQ(first->getTag(), -1);
    EXPECT_EQ(first->getChildByName("getIdel")->inspectImage(), "Evaluation1/hp_gou2.png");
    EXPECT_EQ(first->getChildByName("getLabel")->getColor(), engine::Color3B(146, 86, 202));
    press(second);  // none: disabled and dimmed again
    EXPECT_EQ(look(), "0/150/150");

    press(second);
    press(submit);
    ASSERT_NE(panel("bg4"), nullptr);
    EXPECT_FALSE(panel("bg2")->isVisible());
    EXPECT_EQ(text(in("bg4", "mThanksLabel")), "Thanks for your feedback!");
    stepSeconds(0.3);
    press(in("bg4", "mCloseBtn"));
    EXPECT_EQ(finished_, 1);
    EXPECT_EQ(dialog_->getParent(), nullptr);
    // A low rating stays inside the dialog: no store page opens and neither flag is written, even
    // after the feedback is submitted.
    EXPECT_EQ(rateCalls(), 0);
    EXPECT_TRUE(storedNothing());
}

TEST_F(EvaluationDialogTest, TheCloseButtonEndsTheDialogAtAnyStep) {
    press(in("bg1", "mCloseBtn"));
    EXPECT_EQ(finished_, 1);
    EXPECT_EQ(dialog_->getParent(), nullptr);
    EXPECT_TRUE(storedNothing());
    EXPECT_EQ(rateCalls(), 0);
    // A second close (a late tap) runs nothing again.
    dialog_->onQuitCallback(nullptr);
    EXPECT_EQ(finished_, 1);
}

TEST_F(EvaluationDialogTest, TextsStayInsideTheirPanelsInEveryLanguage) {
    openQuestionnaire();
    for (int32_t language : {MultiLanguageManager::kRussian, MultiLanguageManager::kVietnamese,
                             MultiLanguageManager::kPortuguese, MultiLanguageManager::kEnglish}) {
        // The language changes while the questionnaire is open, so its texts have to be laid out
        // again in place.
        MultiLanguageManager::getInstance()->changeLanguage(language);
        engine::Node* bg2 = panel("bg2");
        for (int i = 0; i < 5; ++i) {
            engine::Node* row = in("bg2", "mReason" + std::to_string(i));
            engine::Node* reason = row->getChildByName("getLabel");
            // The right end of the text, counted from its left: at x 60, 500 wide and scaled by
            // 0.8, it ends at 60 + 400 = 460, which must not pass the row's width.
            EXPECT_LE(reason->getPositionX() + reason->getContentSize().width * reason->getScaleX(),
                      row->getContentSize().width)
                << i << " in " << language;
        }
        engine::Node* subtitle = bg2->getChildByName("psLabel");
        EXPECT_LE(subtitle->getContentSize().width, bg2->getContentSize().width) << language;
        engine::Node* title = bg2->getChildByName("title");
        // The hundredth of slack here and below allows for float rounding when the title fills the
        // panel from edge to edge.
        EXPECT_GE(title->getPositionX() - 0.01f, 0.0f);
        EXPECT_LE(title->getPositionX() + title->getContentSize().width * title->getScaleX(),
                  bg2->getContentSize().width + 0.01f);
    }
}

}  // namespace

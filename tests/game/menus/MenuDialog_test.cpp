/*
 * Checks how MenuDialog builds its view, refits its texts, closes and holds back touches, through
 * a subclass that counts the calls to its hooks and opens closeOnce() to the tests. The fixture
 * runs an empty scene that counts the touches reaching it and creates the dialog without adding
 * it, so each test decides when it enters the stage. A language change is simulated by posting the
 * notification alone.
 */
#include "Classes/menus/MenuDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/i18n/MultiLanguageManager.h"
#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/NotificationCenter.h"
#include "tests/support/GameTestEnv.h"

namespace {

// A dialog that records what the frame asks of it.
class RecordingDialog : public MenuDialog {
public:
    static RecordingDialog* create() { return engine::Factory::create<RecordingDialog>(); }
    bool init() override {
        if (!MenuDialog::init()) return false;
        coverWindow();
        return true;
    }

    int builds = 0;
    int fits = 0;
    // Starts as true, so the test's EXPECT_FALSE passes only if buildView() has run and found the
    // dialog not yet running.
    bool partRunningWhenBuilt = true;
    bool withMask = true;

    void close(const std::function<void()>& last) { closeOnce(last); }

protected:
    friend class engine::Factory;
    RecordingDialog() = default;

    void buildView() override {
        ++builds;
        partRunningWhenBuilt = isRunning();
        addChild(engine::Node::create(), 0, "part");
        if (withMask) addTouchMask();
    }
    void fitLabels() override { ++fits; }
};

class MenuDialogTest : public gametest::GameTest {
protected:
    MenuDialogTest() : GameTest("menudialog", 1) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        scene_ = gametest::runEmptyScene();
        countTouches(scene_, &gameTouches_);
        dialog_.reset(RecordingDialog::create());
        ASSERT_TRUE(dialog_);
    }

    void TearDown() override {
        // GoogleTest destroys the fixture's members after TearDown(), so without this reset the
        // test's reference would outlast the base class's teardown.
        dialog_.reset();
        GameTest::TearDown();
    }

    static void changeLanguage() {
        engine::NotificationCenter::getInstance()->postNotification(MultiLanguageManager::kNotifyLanguage);
    }

    engine::RefPtr<RecordingDialog> dialog_;
    int gameTouches_ = 0;
};

TEST_F(MenuDialogTest, TheViewIsBuiltOnceJustBeforeTheFirstEntry) {
    EXPECT_EQ(dialog_->builds, 0);
    scene_->addChild(dialog_.get());
    EXPECT_EQ(dialog_->builds, 1);
    EXPECT_FALSE(dialog_->partRunningWhenBuilt);
    ASSERT_NE(dialog_->getChildByName("part"), nullptr);
    EXPECT_TRUE(dialog_->getChildByName("part")->isRunning());  // it entered with the dialog

    dialog_->removeFromParent();
    // The same object enters a second time; dialog_ keeps it alive while it has no parent.
    scene_->addChild(dialog_.get());
    EXPECT_EQ(dialog_->builds, 1);
    EXPECT_EQ(dialog_->getChildrenCount(), 2u);  // the part and the mask, once
}

TEST_F(MenuDialogTest, TextsAreFittedAfterEveryLanguageChangeWhileOnTheStage) {
    changeLanguage();
    scene_->addChild(dialog_.get());
    // The change posted before the dialog entered is not made up for on entry, so the count is
    // still 0.
    EXPECT_EQ(dialog_->fits, 0);
    changeLanguage();
    changeLanguage();
    EXPECT_EQ(dialog_->fits, 2);
    dialog_->removeFromParent();
    changeLanguage();
    EXPECT_EQ(dialog_->fits, 2);
    scene_->addChild(dialog_.get());
    changeLanguage();
    EXPECT_EQ(dialog_->fits, 3);
}

TEST_F(MenuDialogTest, ClosingRunsItsLastStepOnceAndRemovesTheDialog) {
    scene_->addChild(dialog_.get());
    std::vector<std::string> steps;
    auto last = [&] { steps.push_back(dialog_->getParent() == scene_ ? "on stage" : "gone"); };
    EXPECT_FALSE(dialog_->isClosed());
    dialog_->close(last);
    EXPECT_TRUE(dialog_->isClosed());
    EXPECT_EQ(dialog_->getParent(), nullptr);
    dialog_->close(last);
    dialog_->close(nullptr);
    // The single entry shows two things: the step ran while the dialog was still in the scene, and
    // the later calls to close() ran nothing.
    EXPECT_EQ(steps, std::vector<std::string>{"on stage"});
}

TEST_F(MenuDialogTest, TheDialogOutlivesALastStepThatLetsItGo) {
    scene_->addChild(dialog_.get());
    step();  // the autorelease pool lets go: the scene and the test own it
    // A plain pointer, because the step below resets dialog_ itself. The result leaves the step in
    // closedInside, since the dialog may be gone once close() returns.
    RecordingDialog* dialog = dialog_.get();
    bool closedInside = false;
    dialog->close([&] {
        dialog->removeFromParent();
        dialog_.reset();
        closedInside = dialog->isClosed();  // a freed dialog fails here under the sanitizer
    });
    EXPECT_TRUE(closedInside);
}

TEST_F(MenuDialogTest, NothingBelowTheMaskCanBeTouched) {
    scene_->addChild(dialog_.get(), 10);
    tap(engine::Vec2(20.0f, 30.0f));
    tap(engine::Vec2(700.0f, 1250.0f));
    EXPECT_EQ(gameTouches_, 0);
    dialog_->removeFromParent();
    tap(engine::Vec2(20.0f, 30.0f));
    EXPECT_EQ(gameTouches_, 1);

    // Without the mask the game below takes the touches.
    RecordingDialog* open = RecordingDialog::create();
    // Must be set before addChild(): buildView() reads the flag on the first entry and does not
    // run again.
    open->withMask = false;
    scene_->addChild(open, 10);
    tap(engine::Vec2(20.0f, 30.0f));
    EXPECT_EQ(gameTouches_, 2);
}

}  // namespace

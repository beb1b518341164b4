// The new-gun dialog: its three kinds, the once-only buttons, the turning
// model and the gift's unlocks.
#include "Classes/menus/GetGunDialog.h"

#include "ResultsTestEnv.h"
#include "engine/scene/Armature.h"

namespace resultstest {
namespace {

// Opens the dialog on an empty scene, advances it frame by frame and reads the outcome from its
// child nodes, its scheduled turning, two callback counters and the saved game data. open()
// attaches both counters before initView, so a press on either button shows up as a count. The
// button tests tap the button or call the handler directly, while the model test sends the
// separate phases of a touch. Each test calls start() first, because that rebuilds the game data
// and empties the records.
class GetGunDialogTest : public ResultsTest {
protected:
    GetGunDialog* open(int id, int kind, int songId = GameOver::kGiftSongId) {
        GetGunDialog* dialog = GetGunDialog::create();
        dialog->setFinishCallback([this](engine::Ref*) { ++finishes_; });
        dialog->setQuitCallback([this](engine::Ref*) { ++quits_; });
        dialog->initView(id, kind, songId);
        scene_->addChild(dialog, GetGunDialog::kZOrder, GetGunDialog::kName);
        step();
        return dialog;
    }
    // Null when the dialog has no gun node, since find() stops at the first missing name; check it
    // before use.
    static engine::Node* model(GetGunDialog* dialog) { return find(dialog, "mDi/mCurGunNode/mCurGunTop"); }
    int finishes_ = 0;
    int quits_ = 0;
};

// One row of expectations. gun covers the model node and its scheduled turning together; gift
// covers the skin and song names together. The row with id 999 has both false, so a gun that
// cannot be found must still leave a usable panel.
struct KindCase {
    const char* name;
    int id;
    int kind;
    const char* panel;
    const char* title;
    int panelOpacity;
    bool gun;
    bool gift;
};

TEST_F(GetGunDialogTest, KindsChoosePanelTitleAndContent) {
    const KindCase cases[] = {
        {"gun from the progress bar", 11, GetGunDialog::kKindProgressGun, "ChooseGun/qxhd_bg_1.png",
         "get_freegun", 0, true, false},
        {"gun just unlocked", 14, GetGunDialog::kKindNewGun, "ChooseGun/qxhd_bg_1.png", "new_gun", 0, true,
         false},
        {"skin and song gift", 0, GetGunDialog::kKindGift, "ChooseGun/yd_bg_1.png", "get_freegun", 255, false,
         true},
        {"unknown gun: title and buttons only", 999, GetGunDialog::kKindNewGun, "ChooseGun/qxhd_bg_1.png",
         "new_gun", 0, false, false},
    };
    start();
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        GetGunDialog* dialog = open(c.id, c.kind);
        engine::Node* panel = dialog->getChildByName("mDi");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->inspectImage(), c.panel);
        EXPECT_EQ(panel->getOpacity(), c.panelOpacity);
        EXPECT_EQ(textOf(panel->getChildByName("mTitle")),
                  MultiLanguageManagerLabel::getInstance()->getNewString(c.title));
        // The window is 720 by 1280, so the panel is centred across and sits 64 above the middle
        // height of 640.
        EXPECT_EQ(panel->getPosition(), engine::Vec2(360.0f, 704.0f));
        EXPECT_NE(panel->getChildByName("mRewardBtn"), nullptr);
        EXPECT_NE(panel->getChildByName("mCloseBtn"), nullptr);
        EXPECT_EQ(panel->getChildByName("mCurGunNode") != nullptr, c.gun);
        EXPECT_EQ(panel->getChildByName("mSkinName") != nullptr, c.gift);
        EXPECT_EQ(panel->getChildByName("mSongName") != nullptr, c.gift);
        // The turning is scheduled only where there is a model to turn, so the gift and the
        // unknown gun must not have it.
        EXPECT_EQ(dialog->isScheduled("GetGunDialog.updateSprite3DRotate"), c.gun);
        if (c.gun) {
            EXPECT_EQ(textOf(find(panel, "mCurGunNode/mGunNamePlate/mGunName")),
                      data()->getGunByID(c.id)->getGunName());
            EXPECT_FLOAT_EQ(model(dialog)->getGlobalZOrder(), 1001.0f);
            auto* pedestal = dynamic_cast<engine::Armature*>(find(panel, "mCurGunNode/mCurGunArmature"));
            ASSERT_NE(pedestal, nullptr);
            EXPECT_TRUE(pedestal->getAnimation()->isLooping());
            EXPECT_FLOAT_EQ(pedestal->getAnimation()->getSpeedScale(), 2.5f);
        }
        // The main button sits 260 above the window's bottom.
        EXPECT_NEAR(centreOf(panel->getChildByName("mRewardBtn")).y, 260.0f, 1e-3f);
        // The dialog leaves the scene before the next row opens another one under the same name.
        dialog->removeFromParent();
        step();
    }
}

TEST_F(GetGunDialogTest, MainThenCloseRunsOnlyTheFinish) {
    start();
    GetGunDialog* dialog = open(11, GetGunDialog::kKindProgressGun);
    engine::RefPtr<GetGunDialog> keep(dialog);
    MySprite* main = dynamic_cast<MySprite*>(find(dialog, "mDi/mRewardBtn"));
    ASSERT_NE(main, nullptr);
    tap(centreOf(main));
    step(2);
    EXPECT_EQ(finishes_, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->getParent(), scene_);  // the caller removes it

    // The finish has already used up the dialog's single answer, so a late close neither counts as
    // a quit nor takes the dialog off the scene.
    dialog->onQuitCallback(nullptr);
    EXPECT_EQ(finishes_, 1);
    EXPECT_EQ(quits_, 0);
    EXPECT_EQ(dialog->getParent(), scene_);
}

TEST_F(GetGunDialogTest, CloseRunsTheQuitOnceAndRemovesTheDialog) {
    start();
    GetGunDialog* dialog = open(11, GetGunDialog::kKindNewGun);
    // Closing takes the dialog off the scene, which may drop the last other reference. This one
    // keeps it valid for the two further presses and the checks below.
    engine::RefPtr<GetGunDialog> keep(dialog);
    // Empties the sound record, so the count below holds only the presses: three calls, one click
    // sound.
    takeEffects();
    dialog->onQuitCallback(nullptr);
    dialog->onQuitCallback(nullptr);
    dialog->onFinishCallback(nullptr);
    EXPECT_EQ(quits_, 1);
    EXPECT_EQ(finishes_, 0);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(countOf(takeEffects(), "mp3/btn.mp3"), 1);
    EXPECT_FALSE(dialog->isScheduled("GetGunDialog.updateSprite3DRotate"));
}

TEST_F(GetGunDialogTest, ModelTurnsByItselfAndByTheFinger) {
    start();
    GetGunDialog* dialog = open(11, GetGunDialog::kKindProgressGun);
    engine::Node* gun = model(dialog);
    ASSERT_NE(gun, nullptr);
    // The opening frame may already have turned the model, so the angle is measured from here and
    // not from zero. 60 frames then add 30 degrees, half a degree a frame.
    const float y0 = gun->getRotation3D().y;
    step(60);
    EXPECT_NEAR(gun->getRotation3D().y - y0, 30.0f, 1e-3f);

    // Held: a drag of 50 points turns it by 10 degrees, and it does not turn
    // by itself meanwhile.
    const engine::Vec2 at = centreOf(find(dialog, "mDi/mCurGunNode/mTouchLayer"));
    const float y1 = gun->getRotation3D().y;
    touch(engine::TouchKind::BEGAN, at);
    EXPECT_TRUE(dialog->isDragging());
    touch(engine::TouchKind::MOVED, at + engine::Vec2(20.0f, 0.0f));
    // Positions are absolute, so the two moves add 20 and then 30 points: 4 + 6 = 10 degrees at
    // 0.2 degrees a point. The 5 points upwards add nothing.
    touch(engine::TouchKind::MOVED, at + engine::Vec2(50.0f, 5.0f));
    // Without the hold, these 30 frames would add another 15 degrees.
    step(30);
    EXPECT_NEAR(gun->getRotation3D().y - y1, 10.0f, 1e-3f);
    touch(engine::TouchKind::ENDED, at + engine::Vec2(50.0f, 5.0f));
    EXPECT_FALSE(dialog->isDragging());
    // Released, the model goes on from where the finger left it: 6 frames at half a degree make 3,
    // so 10 becomes 13.
    step(6);
    EXPECT_NEAR(gun->getRotation3D().y - y1, 13.0f, 1e-3f);
}

TEST_F(GetGunDialogTest, HiddenDialogTakesNoTouch) {
    start();
    GetGunDialog* dialog = open(11, GetGunDialog::kKindProgressGun);
    dialog->setVisible(false);
    int below = 0;
    countTouches(scene_, &below);
    tap(engine::Vec2(360.0f, 640.0f));
    // The first tap passes through the hidden dialog to the counter. The second, after the dialog
    // is shown again, is swallowed, so the count stays at 1.
    EXPECT_EQ(below, 1);
    dialog->setVisible(true);
    tap(engine::Vec2(360.0f, 640.0f));
    EXPECT_EQ(below, 1);
}

TEST_F(GetGunDialogTest, GiftUnlocksTheSkinAndTheSong) {
    start();
    const int unlocks = data()->getSongUnlockNum();
    // Type 0 marks an owned skin, so this makes sure that the gift has something to change.
    ASSERT_NE(data()->getSkinByID(0)->getSkinType(), 0);
    // Opening is enough to grant the gift; no button is pressed. For this kind the id names a
    // skin, not a gun.
    open(0, GetGunDialog::kKindGift, 88316);
    EXPECT_EQ(data()->getSkinByID(0)->getSkinType(), 0);
    EXPECT_TRUE(store()->getBoolForKey("SkinType0"));
    // The saved keys end in the id, and the song's own flag follows the skin's convention: 0 means
    // owned.
    EXPECT_TRUE(store()->getBoolForKey("NewSongUnlock88316"));
    EXPECT_EQ(data()->getSongByID(88316)->getSongIsGet(), 0);
    EXPECT_EQ(data()->getSongUnlockNum(), unlocks + 1);
}

TEST_F(GetGunDialogTest, GiftOfWhatIsAlreadyOwnedChangesNothingElse) {
    start();
    data()->setCurSkin(1);
    const int unlocks = data()->getSongUnlockNum();
    GetGunDialog* dialog = open(1, GetGunDialog::kKindGift, 88306);  // both owned from the start
    EXPECT_TRUE(store()->getBoolForKey("SkinType1"));
    // The unlock counter moves only for a song that was still locked, so giving an owned one
    // leaves it as it was.
    EXPECT_EQ(data()->getSongUnlockNum(), unlocks);
    EXPECT_EQ(data()->getCurSkin(), 1);
    EXPECT_EQ(textOf(find(dialog, "mDi/mSkinName")), "Classic");
    EXPECT_EQ(textOf(find(dialog, "mDi/mSongName")), "First Shot");

    // A missing skin or song leaves out that half.
    dialog->removeFromParent();
    GetGunDialog* partial = open(77, GetGunDialog::kKindGift, 12345);
    EXPECT_EQ(find(partial, "mDi/mSkinName"), nullptr);
    EXPECT_EQ(find(partial, "mDi/mSongName"), nullptr);
    // The main button does not depend on either half of the gift.
    EXPECT_NE(find(partial, "mDi/mRewardBtn"), nullptr);
}

}  // namespace
}  // namespace resultstest

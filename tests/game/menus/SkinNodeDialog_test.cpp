/*
 * Checks the skin picker from opening to unlocking: the starting selection, the wrapping icon
 * strip, a choice that is shown but not equipped, and a skin won with a video. Each test calls
 * start() and then open(), which hangs the picker in a panel node as the game does and drops the
 * records made on the way. The tests then move or activate icons and compare the single action
 * node, the stored values and the recorded Java calls.
 */
#include "Classes/menus/SkinNodeDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/platform/MobileAdsLibrary.h"
#include "engine/base/RefPtr.h"
#include "tests/game/menus/GunSkinTestEnv.h"

namespace {

using gunskintest::GunSkinTest;
using gunskintest::Skin;

// Half of the 720 wide panel. The panel is anchored at its middle on this x, so its left edge lies
// at 0 and x inside it equals x in the scene.
constexpr float kMiddle = 360.0f;

class SkinPickerTest : public GunSkinTest {
protected:
    SkinPickerTest() : GunSkinTest("skinpicker") {}

    void SetUp() override {
        // A fatal failure in the base SetUp() returns from that function alone; the macro makes
        // this one stop too.
        ASSERT_NO_FATAL_FAILURE(GunSkinTest::SetUp());
        MobileAdsLibrary::registerNativeCallbacks();
        writeGuns(gunskintest::standardGuns());
        writeSkins(gunskintest::standardSkins());
    }

    void TearDown() override {
        // Members are destroyed after TearDown(), so without this reset the picker would outlive
        // what the base fixture takes down.
        picker_.reset();
        GunSkinTest::TearDown();
    }

    // As the play layer's skin panel makes it; the user-skin callback
    // records the current skin of each call.
    SkinNodeDialog* open() {
        engine::Node* panel = engine::Node::create();
        panel->setContentSize(engine::Size(720.0f, 0.0f));
        panel->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
        panel->setPosition(kMiddle, 640.0f);
        scene_->addChild(panel, 200, "mSkinNodeDi");
        picker_.reset(SkinNodeDialog::create());
        // Set before addSkinNode(), so a call made while the icons are built would be recorded and
        // break the empty check in the first test.
        picker_->setUserSkinCallback([this](engine::Ref*) { shownSkins_.push_back(data()->getCurSkin()); });
        picker_->setCurSkinHeight(-1.2f * 1280.0f);
        panel->addChild(picker_.get(), 0, "mSkinNode");
        picker_->addSkinNode();
        step(7);
        forgetRecords();
        return picker_.get();
    }

    MySprite* icon(int id) const { return taggedChild(findNode(picker_.get(), "mIconBgNode"), id); }
    // Gives null unless the node holds exactly one child, so actionName() also exposes an old
    // button left beside the new one.
    engine::Node* action() const {
        engine::Node* node = picker_->getChildByName("mCurSkinNode");
        return node != nullptr && node->getChildrenCount() == 1 ? node->getChildren().front() : nullptr;
    }
    std::string actionName() const { return action() != nullptr ? action()->getName() : "<none>"; }

    engine::RefPtr<SkinNodeDialog> picker_;
    std::vector<int> shownSkins_;
};

TEST_F(SkinPickerTest, StartsOnTheEquippedSkin) {
    start();
    open();
    ASSERT_EQ(picker_->getIcons().size(), 6u);
    EXPECT_EQ(picker_->getSelectedSkinId(), 1);
    EXPECT_FLOAT_EQ(icon(1)->getPositionX(), kMiddle);
    EXPECT_FLOAT_EQ(icon(1)->getScaleX(), SkinNodeDialog::kSelectedScale);
    EXPECT_FLOAT_EQ(icon(0)->getScaleX(), SkinNodeDialog::kNormalScale);
    EXPECT_EQ(icon(1)->getChildByName("mSkinSelected")->getOpacity(), 255);
    EXPECT_EQ(icon(0)->getChildByName("mSkinSelected")->getOpacity(), 0);
    EXPECT_EQ(icon(0)->getOpacity(), SkinNodeDialog::kLockedIconOpacity);
    EXPECT_EQ(actionName(), "mEquippedSp");
    EXPECT_TRUE(shownSkins_.empty());
}

// Skins wrap at -182 and 910.
TEST_F(SkinPickerTest, TheStripWrapsAtItsLimits) {
    std::vector<Skin> skins;
    for (int i = 0; i < 10; ++i) skins.push_back(Skin{i + 1, "S" + std::to_string(i)});
    writeSkins(skins);
    start();
    open();
    struct Row {
        float leftmost;
        bool moved;
        int movedIcon;
        float movedTo;
    };
    // With ten icons 182 apart, a leftmost icon at -150 is past -182, so icon 9 goes to -150 - 182
    // = -332. A rightmost icon at 900 is short of 910, so icon 0 goes to 900 + 182 = 1082. Exactly
    // on a limit nothing moves.
    const Row rows[] = {
        {-150.0f, true, 9, -332.0f},
        {-182.0f, false, -1, 0.0f},
        {900.0f - 9 * 182.0f, true, 0, 1082.0f},
        {910.0f - 9 * 182.0f, false, -1, 0.0f},
    };
    const auto& icons = picker_->getIcons();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.leftmost);
        // Every row places the whole strip again, because the row before may have moved an icon. A
        // moved icon keeps its index.
        for (size_t i = 0; i < icons.size(); ++i)
            icons[i]->setPositionX(r.leftmost + 182.0f * static_cast<float>(i));
        EXPECT_EQ(picker_->onIconBgPosX(0.0f), r.moved);
        if (r.moved) {
            EXPECT_FLOAT_EQ(icons[r.movedIcon]->getPositionX(), r.movedTo);
        }
    }
}

// Choosing a skin shows it through the user-skin callback and leaves the
// equipped skin equipped; a priced skin is offered for a video, not gold.
TEST_F(SkinPickerTest, AChoiceIsShownWithoutEquipping) {
    start(0, 1000);
    open();
    icon(0)->activate();
    EXPECT_EQ(picker_->getSelectedSkinId(), 0);
    // The callback saw skin 0 as current, yet the next check finds 1: the choice is current just
    // while the callback runs.
    EXPECT_EQ(shownSkins_, std::vector<int>{0});
    EXPECT_EQ(data()->getCurSkin(), 1);
    EXPECT_EQ(data()->getCurSkinImage(1), "rhymblast2/wf0_pic_1.png");
    EXPECT_EQ(actionName(), "mUnlockBtn");
    EXPECT_NE(action()->getChildByName("mVideoIcon"), nullptr);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"mp3/btn.mp3"});

    icon(4)->activate();  // Lava needs 9 stars
    EXPECT_EQ(actionName(), "mNeedStarNumBtn");
    EXPECT_EQ(action()->getChildByName("mNeedStarlabel")->inspectText(), "0/9");
}

// A skin unlocked here always reports the way "ad" and is equipped.
TEST_F(SkinPickerTest, AVideoUnlocksAndEquipsTheSkin) {
    start();
    open();
    icon(2)->activate();
    // Drops the records of choosing the icon, so the calls read below come from tapping the action
    // button.
    forgetRecords();
    tapNode(action());
    bool shown = false;
    bool asked = false;
    for (const engine::JavaCall& c : java_->takeCalls()) {
        shown |= c.method == "showRewardedAd" && joinArgs(c) == "HOME_SKIN_VIDEO";
        asked |= joinArgs(c) == "ad_reward_shouldshow|type;placement|unlockskin;gamepage";
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(asked);
    stepSeconds(2.0);
    EXPECT_EQ(unlockEvents(),
              std::vector<std::string>{"unlock_block|block_name;way;placement|Neon;ad;gamepage"});
    EXPECT_EQ(data()->getSkinByID(2)->getSkinType(), 0);
    // The default is the opposite of the expected value, so a key that was never written fails the
    // check.
    EXPECT_TRUE(store()->getBoolForKey("SkinType2", false));
    EXPECT_EQ(data()->getCurSkin(), 2);
    EXPECT_EQ(store()->getIntegerForKey("mCurSkin", 0), 2);
    EXPECT_EQ(data()->getCurSkinImage(1), "rhymblast2/wf2_pic_1.png");
    EXPECT_EQ(actionName(), "mEquippedSp");
    EXPECT_EQ(icon(2)->getOpacity(), 255);
    EXPECT_EQ(icon(2)->getChildByName("mSkinSelected")->getOpacity(), 255);
}

}  // namespace

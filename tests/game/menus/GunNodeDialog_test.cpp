#include "Classes/menus/GunNodeDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/menus/GetGunDialog.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Model3D.h"
#include "tests/game/menus/GunSkinTestEnv.h"

namespace {

using gunskintest::Gun;
using gunskintest::GunSkinTest;

constexpr float kMiddle = 360.0f;
constexpr float kReadyHeight = -1.2f * 1280.0f;

class GunPickerTest : public GunSkinTest {
protected:
    GunPickerTest() : GunSkinTest("gunpicker") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GunSkinTest::SetUp());
        MobileAdsLibrary::registerNativeCallbacks();
        writeGuns(gunskintest::standardGuns());
    }

    void TearDown() override {
        picker_.reset();
        GunSkinTest::TearDown();
    }

    // Home mode: the home scene's "mGunNode".
    GunNodeDialog* openHome() {
        picker_.reset(GunNodeDialog::create());
        scene_->addChild(picker_.get(), 99, "mGunNode");
        picker_->addGunNode(false);
        step(7);  // the strip comes 0.1 s later
        forgetRecords();
        return picker_.get();
    }

    // Ready-page mode, inside a panel as the play layer makes it; the
    // user-gun callback records the current gun of each call.
    GunNodeDialog* openReady() {
        engine::Node* panel = engine::Node::create();
        panel->setContentSize(engine::Size(720.0f, 0.0f));
        panel->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
        panel->setPosition(kMiddle, 640.0f);
        scene_->addChild(panel, 200, "mGunNodeDi");
        picker_.reset(GunNodeDialog::create());
        picker_->setUserGunCallback([this](engine::Ref*) { shownGuns_.push_back(data()->getCurGun()); });
        picker_->setCurGunHeight(kReadyHeight);
        panel->addChild(picker_.get(), 0, "mGunNode");
        picker_->addGunNode(true);
        step(7);
        forgetRecords();
        return picker_.get();
    }

    MySprite* icon(int id) const { return taggedChild(findNode(picker_.get(), "mIconBgNode"), id); }
    int iconIndex(int id) const {
        const auto& icons = picker_->getIcons();
        for (size_t i = 0; i < icons.size(); ++i) {
            if (icons[i]->getTag() == id) return static_cast<int>(i);
        }
        return -1;
    }
    std::vector<float> sortedXs() const {
        std::vector<float> xs;
        for (const auto& i : picker_->getIcons()) xs.push_back(i->getPositionX());
        std::sort(xs.begin(), xs.end());
        return xs;
    }
    // The action under the strip: the child of "mCurGunNode" that is not
    // part of the model.
    engine::Node* action() const {
        engine::Node* node = picker_->getChildByName("mCurGunNode");
        if (node == nullptr) return nullptr;
        for (engine::Node* c : node->getChildren()) {
            const std::string& n = c->getName();
            if (n != "mCurGunTop" && n != "mUnlockedSp" && n != "mTXp1" && n != "mTouchLayer") return c;
        }
        return nullptr;
    }
    std::string actionName() const { return action() != nullptr ? action()->getName() : "<none>"; }
    engine::Node* model() const { return findNode(picker_->getChildByName("mCurGunNode"), "mCurGunTop"); }
    // A finger on the strip (away from the icons' centres) moved by `dx`.
    void swipe(float dx) {
        const float y = icon(picker_->getSelectedGunId())->convertToWorldSpaceAR(engine::Vec2::ZERO).y;
        drag(engine::Vec2(kMiddle + 91.0f, y), {dx});
    }

    engine::RefPtr<GunNodeDialog> picker_;
    std::vector<int> shownGuns_;
};

// Home mode: the equipped gun in the middle of the strip, the others one
// spacing apart, marked; its 3D model above, its action below.
TEST_F(GunPickerTest, HomeModeShowsTheEquippedGunInTheMiddle) {
    start();
    openHome();
    ASSERT_EQ(picker_->getIcons().size(), 8u);
    MySprite* pistol = icon(13);
    EXPECT_EQ(pistol->getPosition(), engine::Vec2(kMiddle, 1280.0f - 450.0f));
    EXPECT_FLOAT_EQ(pistol->getScaleX(), GunNodeDialog::kSelectedScale);
    EXPECT_FLOAT_EQ(icon(11)->getScaleX(), GunNodeDialog::kNormalScale);
    EXPECT_EQ(pistol->getChildByName("mGunSelected")->getOpacity(), 255);
    EXPECT_EQ(pistol->getChildByName("mSpGou")->getOpacity(), 255);
    EXPECT_EQ(pistol->getChildByName("mSpSuo")->getOpacity(), 0);
    EXPECT_EQ(icon(11)->getChildByName("mGunSelected")->getOpacity(), 0);
    EXPECT_EQ(icon(11)->getChildByName("mSpGou")->getOpacity(), 0);
    EXPECT_EQ(icon(11)->getOpacity(), GunNodeDialog::kLockedIconOpacity);
    EXPECT_EQ(icon(11)->getChildByName("mSpSuo")->getOpacity(), 255);
    EXPECT_FLOAT_EQ(icon(11)->getPositionX(), kMiddle + 182.0f);
    const std::vector<float> xs = sortedXs();
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 182.0f, 0.01f);
    EXPECT_NE(picker_->getChildByName("mDiBg"), nullptr);

    ASSERT_NE(model(), nullptr);
    EXPECT_EQ(model()->getPosition(), engine::Vec2(kMiddle, 1280.0f * ((-450.0f + 280.0f) / 1280.0f + 1.0f)));
    EXPECT_EQ(actionName(), "mLevelUpBtn");
    EXPECT_EQ(action()->getPosition(), engine::Vec2(kMiddle, 1280.0f - 450.0f + 100.0f));
}

// The endless wrap of a long catalog: a leftmost icon right of -364 brings
// the rightmost one to its left; a rightmost icon left of 1092 brings the
// leftmost one to its right.
TEST_F(GunPickerTest, TheStripWrapsAtItsLimits) {
    std::vector<Gun> guns;
    for (int i = 0; i < 12; ++i) guns.push_back(Gun{100 + i, "G" + std::to_string(i)});
    guns[0].id = 13;
    writeGuns(guns);
    start();
    openHome();
    struct Row {
        float leftmost;  // x of icon 0; the others follow 182 apart
        bool moved;
        int movedIcon;  // index of the icon that moved
        float movedTo;
    };
    const Row rows[] = {
        {-300.0f, true, 11, -482.0f},
        {-364.0f, false, -1, 0.0f},
        {1000.0f - 11 * 182.0f, true, 0, 1182.0f},
        {1092.0f - 11 * 182.0f, false, -1, 0.0f},
    };
    const auto& icons = picker_->getIcons();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.leftmost);
        for (size_t i = 0; i < icons.size(); ++i)
            icons[i]->setPositionX(r.leftmost + 182.0f * static_cast<float>(i));
        EXPECT_EQ(picker_->onIconBgPosX(0.0f), r.moved);
        if (r.moved) {
            EXPECT_FLOAT_EQ(icons[r.movedIcon]->getPositionX(), r.movedTo);
        }
    }
}

// The packaged catalog is too short to reach both limits: swiping either
// way keeps every icon one spacing from the next and the window covered.
TEST_F(GunPickerTest, AShortCatalogWrapsWithoutGaps) {
    start();
    openHome();
    for (float dx : {-40.0f, -70.0f, -90.0f, -35.0f, 60.0f, 80.0f, 95.0f, 40.0f, 75.0f, 30.0f}) {
        SCOPED_TRACE(dx);
        const float y = 1280.0f - 450.0f;
        touch(engine::TouchKind::BEGAN, engine::Vec2(kMiddle + 91.0f, y));
        for (int k = 1; k <= 3; ++k)
            touch(engine::TouchKind::MOVED, engine::Vec2(kMiddle + 91.0f + dx * k, y));
        const std::vector<float> xs = sortedXs();
        for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 182.0f, 0.01f);
        EXPECT_LE(xs.front(), 79.0f);          // no empty room at the left edge
        EXPECT_GE(xs.back(), 720.0f - 79.0f);  // nor at the right one
        touch(engine::TouchKind::ENDED, engine::Vec2(kMiddle + 91.0f + dx * 3, y));
        step(7);
    }
}

// A swipe beyond 10 points selects the icon nearest to the middle (the
// earlier one in catalog order on a tie) and slides it there; a shorter
// one selects nothing.
TEST_F(GunPickerTest, SwipesSnapToTheNearestIcon) {
    start();
    openHome();
    swipe(5.0f);  // 10 points of strip movement: a tap, not a swipe
    step(7);
    EXPECT_EQ(picker_->getSelectedGunId(), 13);

    swipe(-100.0f);  // Uzi ends 18 right of the middle, the pistol 200 left of it
    EXPECT_EQ(picker_->getSelectedGunId(), 11);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"mp3/huanqiang.mp3"});
    step(7);
    EXPECT_NEAR(icon(11)->getPositionX(), kMiddle, 0.01f);
    EXPECT_FLOAT_EQ(icon(11)->getScaleX(), GunNodeDialog::kSelectedScale);

    // AK is 182 right of Uzi: 45.5 points of finger make both 91 away.
    picker_->setCurGunBtn(12);
    swipe(45.5f);
    EXPECT_EQ(picker_->getSelectedGunId(), 11);
    step(7);
    EXPECT_NEAR(icon(11)->getPositionX(), kMiddle, 0.01f);
}

// A tap slides its icon to the middle in 0.1 s and selects it; a
// coming-soon gun only shows the notice.
TEST_F(GunPickerTest, ATapSlidesTheIconToTheMiddle) {
    start();
    openHome();
    tapNode(icon(11));
    EXPECT_EQ(picker_->getSelectedGunId(), 11);
    step(3);
    EXPECT_GT(icon(11)->getPositionX(), kMiddle + 1.0f);
    step(4);
    EXPECT_NEAR(icon(11)->getPositionX(), kMiddle, 0.01f);
    EXPECT_EQ(actionName(), "mUnlockBtn");  // a price, home mode: gold
    EXPECT_NE(action()->getChildByName("mGoldIcon"), nullptr);
    auto* shown = dynamic_cast<engine::Model3D*>(model());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getOpacity(), GunNodeDialog::kLockedModelOpacity);

    forgetRecords();
    icon(18)->activate();
    EXPECT_EQ(picker_->getSelectedGunId(), 11);
    EXPECT_EQ(sceneCount("mTextDialog"), 1);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"mp3/btn.mp3"});
}

// Home mode: the model turns by 30 degrees a second and follows a drag.
TEST_F(GunPickerTest, TheHomeModelTurnsAndFollowsADrag) {
    start();
    openHome();
    engine::Node* m = model();
    float before = rotationY(m);
    step(60);
    EXPECT_NEAR(rotationY(m) - before, 30.0f, 0.01f);
    const engine::Vec2 at = m->getPosition();
    touch(engine::TouchKind::BEGAN, at);
    before = rotationY(m);
    step(10);
    touch(engine::TouchKind::MOVED, at + engine::Vec2(100.0f, 0.0f));
    EXPECT_NEAR(rotationY(m) - before, 20.0f, 0.001f);
    touch(engine::TouchKind::ENDED, at + engine::Vec2(100.0f, 0.0f));
    EXPECT_FALSE(picker_->isDragging());
}

// After three games the ready page offers the first gun a video unlocks;
// the equipped gun stays equipped.
TEST_F(GunPickerTest, TheReadyPageOffersALockedGunAfterThreeGames) {
    struct Row {
        int games;
        int selected;
    };
    for (const Row& r : {Row{2, 13}, Row{3, 11}}) {
        SCOPED_TRACE(r.games);
        scene_->removeAllChildren();
        shownGuns_.clear();
        start();
        data()->setCurGameNum(r.games);
        openReady();
        EXPECT_EQ(picker_->getSelectedGunId(), r.selected);
        EXPECT_EQ(data()->getCurGun(), 13);
        EXPECT_EQ(shownGuns_, r.selected == 13 ? std::vector<int>{} : std::vector<int>{r.selected});
        EXPECT_EQ(model(), nullptr);
        EXPECT_EQ(picker_->getChildByName("mDiBg"), nullptr);
        // The strip at 0.3 of the window, the action 180 below it.
        EXPECT_FLOAT_EQ(icon(r.selected)->convertToWorldSpaceAR(engine::Vec2::ZERO).y, 1280.0f * 0.3f);
        if (r.selected == 11) {
            EXPECT_EQ(actionName(), "mUnlockBtn");  // never gold here: a video
            EXPECT_NE(action()->getChildByName("mVideoIcon"), nullptr);
            EXPECT_FLOAT_EQ(action()->convertToWorldSpaceAR(engine::Vec2::ZERO).y, 1280.0f * 0.3f - 180.0f);
        }
    }
}

// Choosing a gun on the ready page shows it through the user-gun callback
// and leaves the equipped gun equipped; Equip equips it.
TEST_F(GunPickerTest, TheReadyPageShowsAChoiceAndEquipsOnRequest) {
    store()->setBoolForKey("GunType11", true);  // owned, without levels
    start();
    openReady();
    icon(11)->activate();
    EXPECT_EQ(shownGuns_, std::vector<int>{11});
    EXPECT_EQ(data()->getCurGun(), 13);
    EXPECT_EQ(store()->getIntegerForKey("mCurGun", 13), 13);
    EXPECT_EQ(actionName(), "mEquipBtn");
    tapNode(action());
    EXPECT_EQ(data()->getCurGun(), 11);
    EXPECT_EQ(store()->getIntegerForKey("mCurGun", 0), 11);
    EXPECT_EQ(actionName(), "mEquippedSp");
    EXPECT_EQ(action()->inspectImage(), "home/kszb_bt_7.png");
    EXPECT_EQ(icon(11)->getChildByName("mGunSelected")->getOpacity(), 255);
}

// An unlock names its way and page; only home mode opens the new-gun dialog.
TEST_F(GunPickerTest, UnlocksReportTheirPageAndOnlyHomeModeOpensTheDialog) {
    struct Row {
        bool ready;
        int id;
        int gold;
        const char* advert;  // "" for gold
        const char* event;
        bool dialog;
    };
    const Row rows[] = {
        {true, 12, 0, "HOME_GUN_VIDEO", "unlock_gun|gun_name;way;placement|AK;ad;gamepage", false},
        {false, 12, 0, "HOME_GUN_VIDEO", "unlock_gun|gun_name;way;placement|AK;ad;homepage", true},
        {false, 11, 300, "", "unlock_gun|gun_name;way;placement|Uzi;diamond;homepage", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.id) + (r.ready ? " ready" : " home"));
        scene_->removeAllChildren();
        forgetItems();
        start(0, r.gold);
        r.ready ? openReady() : openHome();
        picker_->setCurGunBtn(r.id);
        forgetRecords();
        tapNode(action());
        if (*r.advert != '\0') {
            bool shown = false;
            for (const engine::JavaCall& c : java_->takeCalls())
                shown |= c.method == "showRewardedAd" && joinArgs(c) == r.advert;
            EXPECT_TRUE(shown);
            stepSeconds(2.0);
        }
        EXPECT_EQ(unlockEvents(), std::vector<std::string>{r.event});
        EXPECT_EQ(data()->getGunByID(r.id)->getGunType(), 0);
        EXPECT_TRUE(store()->getBoolForKey(ozk_formatText("GunType%d", r.id), false));
        EXPECT_EQ(data()->getCurGun(), r.id);
        EXPECT_EQ(data()->getGoldNum(), 0);
        EXPECT_EQ(goldPosts_, r.gold > 0 ? 1 : 0);
        EXPECT_EQ(icon(r.id)->getOpacity(), 255);
        EXPECT_EQ(icon(r.id)->getChildByName("mSpSuo")->getOpacity(), 0);
        EXPECT_EQ(sceneCount(GetGunDialog::kName), r.dialog ? 1 : 0);
    }
}

// The equipped gun levels up to its maximum with gold, then shows the
// equipped mark; short of gold the coin offer opens.
TEST_F(GunPickerTest, HomeModeLevelsTheEquippedGunUpToItsMaximum) {
    store()->setIntegerForKey("GunLevel13", 4);
    start(0, 199);
    openHome();
    tapNode(action());
    EXPECT_EQ(store()->getIntegerForKey("GunLevel13", 0), 5);
    EXPECT_EQ(data()->getGoldNum(), 99);
    EXPECT_EQ(actionName(), "mEquippedSp");
    EXPECT_EQ(action()->getChildren().front()->inspectText(), "Equipped");

    scene_->removeAllChildren();
    store()->setIntegerForKey("GunLevel13", 1);
    start(0, 99);
    openHome();
    tapNode(action());
    EXPECT_EQ(data()->getGunByID(13)->getGunCurLevel(), 1);
    EXPECT_EQ(sceneCount("mRewardCoins"), 1);
}

}  // namespace

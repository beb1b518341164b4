#include "Classes/menus/ShopLayerDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/gui/ozkFormat.h"
#include "Classes/menus/GetGunDialog.h"
#include "Classes/menus/GoldPayment.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "engine/base/RefPtr.h"
#include "engine/java/SimulatedJava.h"
#include "engine/scene/Model3D.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "tests/game/menus/GunSkinTestEnv.h"

namespace {

using gunskintest::GunSkinTest;

class ShopTest : public GunSkinTest {
protected:
    ShopTest() : GunSkinTest("shop") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GunSkinTest::SetUp());
        MobileAdsLibrary::registerNativeCallbacks();
        writeGuns(gunskintest::standardGuns());
        writeSkins(gunskintest::standardSkins());
    }

    void TearDown() override {
        shop_.reset();
        GunSkinTest::TearDown();
    }

    // The shop as the home scene adds it; the recorders are emptied.
    ShopLayerDialog* open() {
        ShopLayerDialog* shop = ShopLayerDialog::create();
        EXPECT_NE(shop, nullptr);
        shop_.reset(shop);
        scene_->addChild(shop, 99, "mShopLayerDialog");
        step();
        forgetRecords();
        return shop;
    }

    engine::Node* page() const {
        return shop_->getChildByName(shop_->getCurTab() == ShopLayerDialog::kTabSkin ? "mSkinNode"
                                                                                     : "mGunNode");
    }
    engine::ScrollView* list() const {
        return dynamic_cast<engine::ScrollView*>(page()->getChildByName("mScrollView"));
    }
    MySprite* cell(int id) const { return taggedChild(list()->getContainer(), id); }
    // The action of a cell: its only child in "mBtnNode".
    engine::Node* action(int id) const {
        MySprite* c = cell(id);
        engine::Node* buttons = c != nullptr ? c->getChildByName("mBtnNode") : nullptr;
        return buttons != nullptr && buttons->getChildrenCount() == 1 ? buttons->getChildren().front()
                                                                      : nullptr;
    }
    std::string actionName(int id) const {
        engine::Node* a = action(id);
        return a != nullptr ? a->getName() : "<none>";
    }
    // The texts of the action's labels, joined by '+', icons as [name].
    std::string actionFace(int id) const {
        engine::Node* a = action(id);
        if (a == nullptr) return "<none>";
        if (!a->inspectText().empty()) return a->inspectText();
        std::string face;
        for (engine::Node* part : a->getChildren()) {
            const std::string text = part->inspectText();
            face += (face.empty() ? "" : "+") + (text.empty() ? "[" + part->getName() + "]" : text);
        }
        return face;
    }
    engine::Node* model() const { return page()->getChildByName("mCurGunTop"); }
    std::string modelTexture() const {
        auto* m = dynamic_cast<engine::Model3D*>(model());
        return m != nullptr ? m->getTextureFile() : "<none>";
    }
    void tapTab(const char* name) { tapNode(shop_->getChildByName("mShopTypeNode")->getChildByName(name)); }
    void tapAction(int id) { tapNode(action(id)); }
    // Scrolls the list so that the cell's centre is in the middle of the view.
    void showCell(int id) {
        engine::ScrollView* scroll = list();
        const float middle = scroll->getViewRect().getMidY();
        scroll->setContentOffset(scroll->getContentOffset() +
                                 engine::Vec2(0.0f, middle - centreOf(cell(id)).y));
        step();
    }

    engine::RefPtr<ShopLayerDialog> shop_;
};

// The gun tab opens first: two cells a row from the top of the list, the
// equipped gun highlighted and turning on top.
TEST_F(ShopTest, OpensOnTheGunTabWithTheEquippedGunOnTop) {
    start();
    open();
    EXPECT_EQ(shop_->getCurTab(), ShopLayerDialog::kTabGun);
    ASSERT_NE(page(), nullptr);
    const float headerY = 640.0f + 207.0f;
    EXPECT_FLOAT_EQ(shop_->getChildByName("mShopTypeNode")->getPositionY(), headerY);
    engine::ScrollView* scroll = list();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getViewSize(), engine::Size(720.0f, headerY - 90.0f));
    // Four rows: content 4 x 510 - 225 + 255 high, scrolled to its top.
    EXPECT_FLOAT_EQ(scroll->getContentSize().height, 2070.0f);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, headerY - 90.0f - 2070.0f);
    EXPECT_EQ(cell(13)->getPosition(), engine::Vec2(185.0f, 1815.0f));
    EXPECT_EQ(cell(11)->getPosition(), engine::Vec2(535.0f, 1815.0f));
    EXPECT_EQ(cell(17)->getPosition(), engine::Vec2(535.0f, 285.0f));

    EXPECT_EQ(cell(13)->inspectImage(), "gunlayer/sdqx_bg_2_2.png");
    EXPECT_TRUE(cell(13)->getChildByName("mTxTuSp")->isVisible());
    EXPECT_EQ(cell(11)->inspectImage(), "gunlayer/sdqx_bg_2.png");
    EXPECT_FALSE(cell(11)->getChildByName("mTxTuSp")->isVisible());
    EXPECT_EQ(cell(11)->getChildByName("mGunImage")->getOpacity(), ShopLayerDialog::kLockedOpacity);
    EXPECT_NE(cell(11)->getChildByName("mUnlockedSp"), nullptr);
    EXPECT_EQ(cell(13)->getChildByName("mUnlockedSp"), nullptr);

    ASSERT_NE(model(), nullptr);
    EXPECT_EQ(modelTexture(), "rhymblast2/Wepon3.jpg");
    EXPECT_EQ(model()->getPosition(), engine::Vec2(360.0f, 1280.0f * 0.18359375f + headerY));
    EXPECT_FLOAT_EQ(model()->getScaleX(), 0.9f);
    EXPECT_NE(page()->getChildByName("mTXp1"), nullptr);
}

// Each cell shows the one action that fits its gun.
TEST_F(ShopTest, EachGunCellOffersTheActionOfItsState) {
    struct Row {
        int id;
        const char* action;
        const char* face;
    };
    const Row rows[] = {
        {13, "mLevelUpBtn", "Upgrade 100+[mGoldIcon]"},   // equipped, level 1 of 5
        {11, "mUnlockBtn", "300+[mGoldIcon]"},            // a price
        {12, "mUnlockBtn", "Equip+[mVideoIcon]"},         // no price: a video
        {15, "mNeedStarNumBtn", "0/30+[mNeedStarIcon]"},  // a star requirement
        {18, "mComingSoonBtn", "Coming soon"},
        {16, "mUnlockBtn", "1200+[mGoldIcon]"},  // a chicken gun outside test group 2 is sold
    };
    start();
    open();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(actionName(r.id), r.action);
        EXPECT_EQ(actionFace(r.id), r.face);
    }
    // Labels stay inside their buttons.
    for (int id : {13, 11, 12, 15}) {
        engine::Node* a = action(id);
        for (engine::Node* part : a->getChildren()) {
            const engine::Rect box = part->getBoundingBox();
            EXPECT_GE(box.getMinX(), 0.0f) << id << " " << part->getName();
            EXPECT_LE(box.getMaxX(), a->getContentSize().width) << id << " " << part->getName();
        }
    }
}

TEST_F(ShopTest, TestGroupTwoShowsItsChickenGunWithoutAnOffer) {
    store()->setIntegerForKey("mChickenNum", 2);
    scratch_.write("data/gun_chicken.csv", gunskintest::gunTable(gunskintest::standardGuns()));
    start();
    open();
    EXPECT_EQ(actionName(16), "mChickenlabel");
    EXPECT_EQ(action(16)->getTag(), 16);
    EXPECT_EQ(actionName(11), "mUnlockBtn");
}

// Gold equal to the price buys the item and leaves 0 gold; one coin less
// opens the coin offer (once) and changes nothing.
TEST_F(ShopTest, GoldEqualToThePriceBuysAndOneLessOpensTheCoinOffer) {
    struct Row {
        bool skins;
        int id;
        int gold;
        bool buys;
        const char* event;
    };
    const Row rows[] = {
        {false, 11, 300, true, "unlock_gun|gun_name;way;placement|Uzi;diamond;shoppage"},
        {false, 11, 299, false, ""},
        {true, 0, 500, true, "unlock_block|block_name;way;placement|Candy;diamond;shoppage"},
        {true, 0, 499, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.id) + "/" + std::to_string(r.gold));
        scene_->removeAllChildren();
        forgetItems();
        start(0, r.gold);
        open();
        if (r.skins) tapTab("mSkin");
        forgetRecords();
        const char* key = r.skins ? "SkinType%d" : "GunType%d";
        tapAction(r.id);

        EXPECT_EQ(data()->getGoldNum(), r.buys ? 0 : r.gold);
        EXPECT_EQ(store()->getIntegerForKey("Gold", -1), r.buys ? 0 : r.gold);
        EXPECT_EQ(goldPosts_, r.buys ? 1 : 0);
        EXPECT_EQ(store()->getBoolForKey(ozk_formatText(key, r.id), false), r.buys);
        EXPECT_EQ(sceneCount("mRewardCoins"), r.buys ? 0 : 1);
        if (!r.buys) {
            EXPECT_EQ(sceneChild("mRewardCoins")->getLocalZOrder(), 2001);
            EXPECT_FALSE(GoldPayment::pay(r.gold + 1));  // the offer is open already
            EXPECT_EQ(sceneCount("mRewardCoins"), 1);
        }
        const std::vector<std::string> unlocks = unlockEvents();
        EXPECT_EQ(unlocks, r.buys ? std::vector<std::string>{r.event} : std::vector<std::string>{});
        if (r.skins) {
            EXPECT_EQ(data()->getSkinByID(r.id)->getSkinType(), r.buys ? 0 : 1);
            EXPECT_EQ(data()->getCurSkin(), r.buys ? r.id : 1);
            EXPECT_EQ(actionName(r.id), r.buys ? "mEquippedSp" : "mUnlockBtn");
            EXPECT_EQ(actionName(1), r.buys ? "mEquipBtn" : "mEquippedSp");
            EXPECT_EQ(sceneCount(GetGunDialog::kName), 0);  // skins open no dialog
        } else {
            EXPECT_EQ(data()->getGunByID(r.id)->getGunType(), r.buys ? 0 : 1);
            EXPECT_EQ(data()->getCurGun(), r.buys ? r.id : 13);
            EXPECT_EQ(store()->getIntegerForKey("mCurGun", 13), r.buys ? r.id : 13);
            EXPECT_EQ(actionName(r.id), r.buys ? "mEquippedSp" : "mUnlockBtn");
            EXPECT_EQ(actionName(13), r.buys ? "mEquipBtn" : "mLevelUpBtn");
            EXPECT_EQ(sceneCount(GetGunDialog::kName), r.buys ? 1 : 0);
            if (r.buys) {
                EXPECT_EQ(modelTexture(), "rhymblast2/Wepon1.jpg");
                EXPECT_EQ(cell(r.id)->getChildByName("mGunImage")->getOpacity(), 255);
                EXPECT_FALSE(cell(r.id)->getChildByName("mUnlockedSp")->isVisible());
            }
        }
    }
}

// 29 stars show 29/30; with 30 the next rebuild unlocks the gun without
// payment or unlock event. Skins alike.
TEST_F(ShopTest, StarItemsUnlockOnceTheStarsReachTheRequirement) {
    start(29);
    open();
    EXPECT_EQ(actionName(15), "mNeedStarNumBtn");
    EXPECT_EQ(action(15)->getChildByName("mNeedStarlabel")->inspectText(), "29/30");
    data()->setStarsNum(30);
    shop_->onUpdateGunSpBtn();
    EXPECT_EQ(actionName(15), "mEquipBtn");
    EXPECT_EQ(data()->getGunByID(15)->getGunType(), 0);
    EXPECT_TRUE(store()->getBoolForKey("GunType15", false));

    data()->setStarsNum(8);
    tapTab("mSkin");
    EXPECT_EQ(action(4)->getChildByName("mNeedStarlabel")->inspectText(), "8/9");
    data()->setStarsNum(9);
    shop_->onUpdateForSkinSpBtn(4, false);
    EXPECT_EQ(actionName(4), "mEquipBtn");
    EXPECT_TRUE(store()->getBoolForKey("SkinType4", false));
    EXPECT_TRUE(unlockEvents().empty());
    EXPECT_EQ(data()->getGoldNum(), 0);
}

// The equipped gun goes from level 4 to its maximum 5; the level-up button
// then gives way to the equipped mark. A gun that is not equipped never
// offers a level-up.
TEST_F(ShopTest, LevellingUpStopsAtTheMaximumLevel) {
    store()->setIntegerForKey("GunLevel13", 4);
    store()->setBoolForKey("GunType17", true);  // an owned gun with levels, not equipped
    start(0, 150);
    open();
    EXPECT_EQ(data()->getGunByID(13)->getGunCurLevel(), 4);
    EXPECT_EQ(actionName(17), "mEquipBtn");
    tapAction(13);
    EXPECT_EQ(data()->getGunByID(13)->getGunCurLevel(), 5);
    EXPECT_EQ(store()->getIntegerForKey("GunLevel13", 0), 5);
    EXPECT_EQ(data()->getGoldNum(), 50);
    EXPECT_EQ(goldPosts_, 1);
    EXPECT_EQ(actionName(13), "mEquippedSp");
    EXPECT_EQ(sceneCount(GetGunDialog::kName), 0);
    EXPECT_TRUE(unlockEvents().empty());
}

// A video pays for an unlock ("ad") or a level-up; a cancelled one pays for
// nothing.
TEST_F(ShopTest, VideosUnlockAndLevelUp) {
    struct Row {
        bool skins;
        int id;
        bool viewed;
        const char* advert;
        const char* shouldShow;
        const char* event;
    };
    const Row rows[] = {
        {false, 12, true, "SHOP_GUN_VIDEO", "unlockgun;homepage",
         "unlock_gun|gun_name;way;placement|AK;ad;shoppage"},
        {false, 12, false, "SHOP_GUN_VIDEO", "unlockgun;homepage", ""},
        {true, 2, true, "SHOP_SKIN_VIDEO", "unlockblock;homepage",
         "unlock_block|block_name;way;placement|Neon;ad;shoppage"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.advert + std::string(r.viewed ? " viewed" : " canceled"));
        scene_->removeAllChildren();
        forgetItems();
        java_->setAdsMode(r.viewed ? engine::SimulatedJava::AdsMode::Viewed
                                   : engine::SimulatedJava::AdsMode::Canceled);
        start();
        open();
        if (r.skins) tapTab("mSkin");
        forgetRecords();
        tapAction(r.id);
        std::vector<engine::JavaCall> calls = java_->takeCalls();
        bool shown = false;
        bool asked = false;
        for (const engine::JavaCall& c : calls) {
            shown |= c.method == "showRewardedAd" && joinArgs(c) == r.advert;
            asked |= joinArgs(c) == std::string("ad_reward_shouldshow|type;placement|") + r.shouldShow;
        }
        EXPECT_TRUE(shown);
        EXPECT_TRUE(asked);
        stepSeconds(2.0);
        const bool owned = r.skins ? data()->getSkinByID(r.id)->getSkinType() == 0
                                   : data()->getGunByID(r.id)->getGunType() == 0;
        EXPECT_EQ(owned, r.viewed);
        EXPECT_EQ(unlockEvents(), r.viewed ? std::vector<std::string>{r.event} : std::vector<std::string>{});
        EXPECT_TRUE(data()->getIsVideoMcAllowed());
        EXPECT_EQ(data()->getGoldNum(), 0);
    }

    // The owned AK, equipped, levels up by video (it has no level price).
    scene_->removeAllChildren();
    java_->setAdsMode(engine::SimulatedJava::AdsMode::Viewed);
    store()->setBoolForKey("GunType12", true);
    store()->setIntegerForKey("mCurGun", 12);
    start();
    open();
    EXPECT_EQ(actionFace(12), "Upgrade+[mVideoIcon]");
    tapAction(12);
    stepSeconds(2.0);
    EXPECT_EQ(data()->getGunByID(12)->getGunCurLevel(), 2);
    EXPECT_EQ(store()->getIntegerForKey("GunLevel12", 0), 2);
    EXPECT_TRUE(unlockEvents().empty());
}

// A tab tapped while open only clicks; the other tab replaces the page and
// moves the highlight.
TEST_F(ShopTest, TappingTheOpenTabOnlyClicks) {
    start();
    open();
    engine::RefPtr<engine::Node> gunPage(page());
    engine::Node* header = shop_->getChildByName("mShopTypeNode");
    auto highlighted = [header](const char* tab) {
        engine::Node* t = header->getChildByName(tab);
        return t->getChildByName("Sprite")->isVisible() && !t->getChildByName("Sprite1")->isVisible();
    };
    tapTab("mGun");
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"mp3/btn.mp3"});
    EXPECT_EQ(shop_->getChildByName("mGunNode"), gunPage.get());
    EXPECT_TRUE(highlighted("mGun"));

    tapTab("mSkin");
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"mp3/btn.mp3"});
    EXPECT_EQ(shop_->getChildByName("mGunNode"), nullptr);
    ASSERT_NE(shop_->getChildByName("mSkinNode"), nullptr);
    EXPECT_TRUE(highlighted("mSkin"));
    EXPECT_FALSE(highlighted("mGun"));
    // Three skins a row; the equipped one highlighted and shown on top.
    EXPECT_FLOAT_EQ(list()->getContentSize().height, 760.0f);  // 2 x 365 - 152 + 182.5, whole points
    EXPECT_EQ(cell(1)->getPosition(), engine::Vec2(122.0f, 578.0f));
    EXPECT_EQ(cell(5)->getPosition(), engine::Vec2(598.0f, 213.0f));
    EXPECT_EQ(cell(1)->inspectImage(), "gunlayer/sdk_bg_1_2.png");
    EXPECT_EQ(page()->getChildByName("mCurSkinTop")->inspectImage(), "rhymblast2/wf0_pic_1.png");
    tapNode(cell(2));
    EXPECT_EQ(page()->getChildByName("mCurSkinTop")->inspectImage(), "rhymblast2/wf2_pic_1.png");
    EXPECT_EQ(cell(2)->inspectImage(), "gunlayer/sdk_bg_1_2.png");
    EXPECT_EQ(cell(1)->inspectImage(), "gunlayer/sdk_bg_1.png");
}

// The model turns by 30 degrees a second, stands still while held and
// follows a drag: 20 degrees per 100 points. A locked gun's model turns but
// does not follow a finger.
TEST_F(ShopTest, TheGunModelTurnsAndFollowsADrag) {
    start();
    open();
    engine::Node* m = model();
    ASSERT_NE(m, nullptr);
    const float start = rotationY(m);
    step(60);
    EXPECT_NEAR(rotationY(m) - start, 30.0f, 0.01f);

    const engine::Vec2 at = m->getPosition();
    float before = rotationY(m);
    touch(engine::TouchKind::BEGAN, at);
    EXPECT_TRUE(shop_->isDragging());
    step(30);
    EXPECT_FLOAT_EQ(rotationY(m), before);
    touch(engine::TouchKind::MOVED, at + engine::Vec2(100.0f, 0.0f));
    EXPECT_NEAR(rotationY(m) - before, 20.0f, 0.001f);
    touch(engine::TouchKind::ENDED, at + engine::Vec2(100.0f, 0.0f));
    EXPECT_FALSE(shop_->isDragging());
    before = rotationY(m);
    step(30);
    EXPECT_NEAR(rotationY(m) - before, 15.0f, 0.01f);

    tapNode(cell(11));  // the locked Uzi on top
    m = model();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getOpacity(), ShopLayerDialog::kLockedOpacity);
    EXPECT_NE(page()->getChildByName("mUnlockedSp"), nullptr);
    before = rotationY(m);
    touch(engine::TouchKind::BEGAN, at);
    touch(engine::TouchKind::MOVED, at + engine::Vec2(100.0f, 0.0f));
    EXPECT_FALSE(shop_->isDragging());
    EXPECT_FLOAT_EQ(rotationY(m), before);
    step(60);
    EXPECT_NEAR(rotationY(m) - before, 30.0f, 0.01f);
    touch(engine::TouchKind::ENDED, at + engine::Vec2(100.0f, 0.0f));
}

// A coming-soon gun cannot be chosen: its cell shows the notice, once while
// it shows.
TEST_F(ShopTest, AComingSoonGunOnlyShowsTheNotice) {
    start();
    open();
    tapNode(cell(18));
    tapNode(cell(18));
    EXPECT_EQ(sceneCount("mTextDialog"), 1);
    EXPECT_EQ(sceneChild("mTextDialog")->getLocalZOrder(), 2111);
    EXPECT_EQ(modelTexture(), "rhymblast2/Wepon3.jpg");
    EXPECT_EQ(cell(18)->inspectImage(), "gunlayer/sdqx_bg_2.png");
    EXPECT_EQ(dynamic_cast<MySprite*>(action(18)), nullptr);  // a plain plate, not a button
    stepSeconds(2.0);
    EXPECT_EQ(sceneCount("mTextDialog"), 0);
}

// The list's buttons hidden under the header (scrolled out of the view)
// take no tap: the header takes it.
TEST_F(ShopTest, ButtonsScrolledUnderTheHeaderTakeNoTap) {
    start(0, 1000);
    open();
    engine::ScrollView* scroll = list();
    const float headerY = shop_->getChildByName("mShopTypeNode")->getPositionY();
    // Scroll so that the Uzi's buy button sits just above the view's top.
    const engine::Vec2 button = centreOf(action(11));
    scroll->setContentOffset(scroll->getContentOffset() + engine::Vec2(0.0f, headerY + 30.0f - button.y));
    step();
    tapAction(11);
    EXPECT_EQ(data()->getGoldNum(), 1000);
    EXPECT_EQ(data()->getGunByID(11)->getGunType(), 1);
}

// The new-gun dialog's close button returns to the shop; its main button
// leaves it through the continue callback.
TEST_F(ShopTest, TheNewGunDialogClosesBackToTheShopOrPlays) {
    start(0, 2000);
    int plays = 0;
    open()->setContinueCallback([&plays](engine::Ref*) { ++plays; });
    tapAction(11);
    auto* dialog = dynamic_cast<GetGunDialog*>(sceneChild(GetGunDialog::kName));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), GetGunDialog::kZOrder);
    step(15);
    dialog->onQuitCallback(nullptr);
    step();
    EXPECT_EQ(sceneChild(GetGunDialog::kName), nullptr);
    EXPECT_EQ(plays, 0);
    EXPECT_EQ(sceneChild("mShopLayerDialog"), shop_.get());

    showCell(14);
    tapAction(14);
    dialog = dynamic_cast<GetGunDialog*>(sceneChild(GetGunDialog::kName));
    ASSERT_NE(dialog, nullptr);
    dialog->onFinishCallback(nullptr);
    step();
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(sceneChild(GetGunDialog::kName), nullptr);
    EXPECT_EQ(data()->getCurGun(), 14);
}

}  // namespace

/*
 * Fills an icon strip with the block skins and rebuilds, under it, the action for the selected
 * one. addSkinNode starts from the equipped skin and delays the build; after that, icon taps, the
 * equip button and a rewarded video all end in setCurSkinBtn, which re-marks the icons and
 * replaces the action node. Two ids are in play and differ while the player browses:
 * selectedSkinId_, kept here, and the equipped skin, kept in GameData.
 */
#include "Classes/menus/SkinNodeDialog.h"

#include <string>

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/menus/ItemActionButton.h"
#include "Classes/menus/VideoUnlock.h"
#include "Classes/platform/FirebaseAnalyticsService.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kClickSound = "mp3/btn.mp3";
constexpr const char* kBuildKey = "SkinNodeDialog.addAllIconBg";
constexpr const char* kVideoKey = "SkinNodeDialog.updateVideoCallback";
constexpr const char* kFarTapKey = "SkinNodeDialog.wrapAfterTap";
constexpr float kBuildDelay = 0.1f;
constexpr float kFont = 44.0f;
constexpr float kGap = 15.0f;
constexpr float kIconScale = 1.3f;

}  // namespace

SkinNodeDialog* SkinNodeDialog::create() {
    return engine::Factory::create<SkinNodeDialog>();
}

void SkinNodeDialog::addSkinNode() {
    selectedSkinId_ = GameData::getInstance()->getCurSkin();
    buttonOffset_ = kButtonOffset;
    scheduleOnce([this](float dt) { addAllIconBg(dt); }, kBuildDelay, kBuildKey);
}

void SkinNodeDialog::addAllIconBg(float /*dt*/) {
    StripLook look;
    look.picture = "home/kszb_bg_1.png";
    look.size = engine::Size(ozk_WinSize().width, 150.0f);
    look.claimBelow = 75.0f;
    look.leftLimit = -1.0f;
    look.rightLimit = 5.0f;
    const int count = GameData::getInstance()->getSkinCount();
    // Without a strip there is nothing to mark or centre, so no action is shown either.
    if (!buildStrip(look, curSkinHeight_, count)) return;
    setCurSkinBtn(selectedSkinId_);
}

MySprite* SkinNodeDialog::makeIcon(int index) {
    GameData* data = GameData::getInstance();
    SkinModel* skin = data->getSkinByIndex(index);
    if (skin == nullptr) return nullptr;
    // Runs before the icon is marked, so a skin whose star requirement has just been met doesn't
    // first appear locked.
    data->unlockSkinByStars(skin->getSkinId());
    MySprite* icon = ozk_CreateMySprite(
        ozk_formatText(skin->getSkinImage(), 1), [this](MySprite* sender) { onIconTap(sender); },
        ClickEffectNone);
    if (icon == nullptr) return nullptr;
    // The tag is the skin id, not the strip index: onIconChosen reads the selection back from it.
    icon->setTag(skin->getSkinId());
    icon->setScale(kNormalScale);
    const engine::Size size = icon->getContentSize();
    addStateMarks(icon);
    engine::Sprite* equipped = ozk_CreateSprite("home/kszb_pic_2.png");
    equipped->setScale(1.25f);
    equipped->setPosition(size.width - 8.0f, size.height - 8.0f);
    icon->addChild(equipped, 5, "mSkinSelected");
    return icon;
}

int SkinNodeDialog::updateCurSkinBtn() {
    GameData* data = GameData::getInstance();
    return markIconStates(selectedSkinId_, data->getCurSkin(),
                          {kNormalScale, kSelectedScale, kLockedIconOpacity, "mSkinSelected"},
                          [data](int id) {
                              // Type 0 is the owned state. An id without a skin is reported as not
                              // locked.
                              const SkinModel* skin = data->getSkinByID(id);
                              return skin != nullptr && skin->getSkinType() != 0;
                          });
}

void SkinNodeDialog::onTapSlide(float offset) {
    // kFarTap is just under two spacings: a tap two icons away (2.0) counts, one on the neighbour
    // (1.0) doesn't. On the positive side the wrap also needs a window wider than 720.
    const float far = kFarTap * kIconSpacing;
    if (offset <= -far || (offset >= far && ozk_WinSize().width > 720.0f)) {
        scheduleOnce([this](float) { onIconBgPosX(0.0f); }, kFarTapWrapDelay, kFarTapKey);
    }
}

void SkinNodeDialog::onIconChosen(MySprite* icon) {
    GameData::getInstance()->playEffect(kClickSound);
    // A tap on the icon already selected gives its sound but doesn't report the skin again.
    if (icon->getTag() == selectedSkinId_) return;
    selectedSkinId_ = icon->getTag();
    setCurSkinBtn(-1);
}

void SkinNodeDialog::setCurSkinBtn(int skinId) {
    engine::RefPtr<SkinNodeDialog> keep(this);  // the user-skin callback may close the panel
    GameData* data = GameData::getInstance();
    // The value isn't used as an id: passing 7 while skin 3 is equipped selects 3.
    if (skinId != -1) {
        selectedSkinId_ = data->getCurSkin();
        onIconBgPos(true);
    } else {
        updateCurSkinBtn();
    }
    // Removed before the null check below, so an unknown id leaves the place empty instead of
    // keeping the previous skin's button.
    removeChildByName("mCurSkinNode");
    const SkinModel* skin = data->getSkinByID(selectedSkinId_);
    if (skin == nullptr) return;
    if (data->unlockSkinByStars(selectedSkinId_)) updateCurSkinBtn();
    engine::Node* node = engine::Node::create();
    addChild(node, 101, "mCurSkinNode");

    // The callback is copied because it may replace userSkinCallback_ while it runs, which would
    // destroy the function being executed. The equipped id must be back before addNodeBtn is
    // called below, or each owned skin would show as equipped.
    if (skinId == -1) {
        const int equipped = data->getCurSkin();
        data->setCurSkin(selectedSkinId_);
        if (userSkinCallback_) {
            Callback callback = userSkinCallback_;
            callback(this);
        }
        data->setCurSkin(equipped);
    }

    const engine::Size win = ozk_WinSize();
    // With the default heights this is win.height - 450 - 180: y = 650 in a window 1280 high.
    const engine::Vec2 at(win.width * 0.5f, win.height + curSkinHeight_ + buttonOffset_);
    if (skin->getSkinType() == 0) {
        addNodeBtn(node, selectedSkinId_ == data->getCurSkin());
        return;
    }
    if (skin->getSkinNeedStar() > 0) {
        ItemActionButton::addStarPlate(node, 5, at, "home/kszb_bt_4.png", skin->getSkinNeedStar(), kFont,
                                       {kGap, kIconScale, 2.0f});
        return;
    }
    MySprite* button = ItemActionButton::createVideoButton(
        "home/kszb_bt_4.png", selectedSkinId_,
        [this](MySprite*) {
            VideoUnlock::start(
                this, kVideoKey, kPollSeconds, [this](float dt) { updateVideoCallback(dt); },
                "HOME_SKIN_VIDEO", "unlockskin", "gamepage");
        },
        true, kFont, "home/sy_bt_2_2.png", {kGap, kIconScale});
    if (button == nullptr) return;
    button->setPosition(at);
    node->addChild(button, 5, "mUnlockBtn");
}

void SkinNodeDialog::addNodeBtn(engine::Node* buttonNode, bool equipped) {
    if (buttonNode == nullptr) return;
    const engine::Size win = ozk_WinSize();
    ItemActionButton::addEquipAction(
        buttonNode, 5, engine::Vec2(win.width * 0.5f, win.height + curSkinHeight_ + buttonOffset_), equipped,
        "home/kszb_bt_7.png", "home/kszb_bt_4.png", selectedSkinId_, kFont,
        [this](MySprite*) {
            GameData::getInstance()->setCurSkin(selectedSkinId_);
            // The equipped id already equals the selected one here, so the swap around the
            // callback changes nothing and the new node shows the equipped mark.
            setCurSkinBtn(-1);
        },
        true);
}

void SkinNodeDialog::updateVideoCallback(float /*dt*/) {
    bool rewarded = false;
    // A video that ends without a reward leaves the unlock button as it is.
    if (VideoUnlock::ended(this, kVideoKey, &rewarded) && rewarded) onSkinUnlock(this);
}

void SkinNodeDialog::onSkinUnlock(engine::Ref* /*sender*/) {
    GameData* data = GameData::getInstance();
    data->setCurSkin(selectedSkinId_);
    if (const SkinModel* skin = data->getSkinByID(selectedSkinId_)) {
        track_firebase_event_list("unlock_block", "block_name;way;placement",
                                  skin->getSkinName() + ";ad;gamepage");
        data->unlockSkin(selectedSkinId_);
        showIconUnlocked(selectedSkinId_);
    }
    // Last, so that the action is chosen with the new equipped id and the unlock in place.
    setCurSkinBtn(-1);
}

#include "Classes/menus/SkinNodeDialog.h"

#include <string>

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/menus/ItemActionButton.h"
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
constexpr float kSelectionMargin = 20.0f;

void setOpacityOf(engine::Node* parent, const char* name, uint8_t opacity) {
    if (engine::Node* node = parent != nullptr ? parent->getChildByName(name) : nullptr)
        node->setOpacity(opacity);
}

}  // namespace

SkinNodeDialog* SkinNodeDialog::create() {
    return engine::Factory::create<SkinNodeDialog>();
}

void SkinNodeDialog::onExit() {
    unscheduleAllCallbacks();
    IconCarousel::onExit();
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
    if (!buildStrip(look, curSkinHeight_, count)) return;
    iconCount_ = count;
    setCurSkinBtn(selectedSkinId_);
}

MySprite* SkinNodeDialog::makeIcon(int index) {
    GameData* data = GameData::getInstance();
    SkinModel* skin = data->getSkinByIndex(index);
    if (skin == nullptr) return nullptr;
    data->unlockSkinByStars(skin->getSkinId());
    MySprite* icon = ozk_CreateMySprite(
        ozk_formatText(skin->getSkinImage(), 1), [this](MySprite* sender) { onIconTap(sender); },
        ClickEffectNone);
    if (icon == nullptr) return nullptr;
    icon->setTag(skin->getSkinId());
    icon->setScale(kNormalScale);
    const engine::Size size = icon->getContentSize();
    const engine::Vec2 middle = perVec(0.5f, 0.5f, icon);

    engine::Sprite* mark = ozk_CreateSprite("gunlayer/txtu.png");
    const engine::Size natural = mark->getContentSize();
    if (natural.width > 0.0f && natural.height > 0.0f) {
        mark->setScale((size.width + kSelectionMargin) / natural.width,
                       (size.height + kSelectionMargin) / natural.height);
    }
    mark->setPosition(middle);
    mark->setOpacity(0);
    icon->addChild(mark, 3, "mSpGou");
    engine::Sprite* lock = ozk_CreateSprite("home/sy_pic_4.png");
    lock->setPosition(middle);
    icon->addChild(lock, 4, "mSpSuo");
    engine::Sprite* equipped = ozk_CreateSprite("home/kszb_pic_2.png");
    equipped->setScale(1.25f);
    equipped->setPosition(size.width - 8.0f, size.height - 8.0f);
    icon->addChild(equipped, 5, "mSkinSelected");
    return icon;
}

int SkinNodeDialog::updateCurSkinBtn() {
    GameData* data = GameData::getInstance();
    int selected = -1;
    const auto& icons = getIcons();
    for (int i = 0; i < static_cast<int>(icons.size()); ++i) {
        MySprite* icon = icons[i].get();
        const bool chosen = icon->getTag() == selectedSkinId_;
        if (chosen) selected = i;
        icon->setScale(chosen ? kSelectedScale : kNormalScale);
        setOpacityOf(icon, "mSkinSelected", icon->getTag() == data->getCurSkin() ? 255 : 0);
        setOpacityOf(icon, "mSpGou", chosen ? 255 : 0);
        const SkinModel* skin = data->getSkinByID(icon->getTag());
        const bool locked = skin != nullptr && skin->getSkinType() != 0;
        icon->setOpacity(locked ? kLockedIconOpacity : 255);
        setOpacityOf(icon, "mSpSuo", locked ? 255 : 0);
    }
    return selected;
}

void SkinNodeDialog::onTapSlide(float offset) {
    const float far = kFarTap * kIconSpacing;
    if (offset <= -far || (offset >= far && ozk_WinSize().width > 720.0f)) {
        scheduleOnce([this](float) { onIconBgPosX(0.0f); }, kFarTapWrapDelay, kFarTapKey);
    }
}

void SkinNodeDialog::onIconChosen(MySprite* icon) {
    GameData::getInstance()->playEffect(kClickSound);
    if (icon->getTag() == selectedSkinId_) return;
    selectedSkinId_ = icon->getTag();
    setCurSkinBtn(-1);
}

void SkinNodeDialog::setCurSkinBtn(int skinId) {
    engine::RefPtr<SkinNodeDialog> keep(this);  // the user-skin callback may close the panel
    GameData* data = GameData::getInstance();
    if (skinId != -1) {
        selectedSkinId_ = data->getCurSkin();
        onIconBgPos(true);
    } else {
        updateCurSkinBtn();
    }
    removeChildByName("mCurSkinNode");
    const SkinModel* skin = data->getSkinByID(selectedSkinId_);
    if (skin == nullptr) return;
    if (data->unlockSkinByStars(selectedSkinId_)) updateCurSkinBtn();
    engine::Node* node = engine::Node::create();
    addChild(node, 101, "mCurSkinNode");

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
    const engine::Vec2 at(win.width * 0.5f, win.height + curSkinHeight_ + buttonOffset_);
    if (skin->getSkinType() == 0) {
        addNodeBtn(node, selectedSkinId_ == data->getCurSkin());
        return;
    }
    if (skin->getSkinNeedStar() > 0) {
        engine::Sprite* plate = ItemActionButton::createPlate("home/kszb_bt_4.png");
        plate->setPosition(at);
        engine::Label* label = ItemActionButton::addTextLabel(
            plate, ozk_formatText("%d/", data->getStarsNum()) + ozk_formatText("%d", skin->getSkinNeedStar()),
            kFont);
        if (label != nullptr) label->setName("mNeedStarlabel");
        ItemActionButton::addIcon(plate, label, "home/sy_ic_2.png", "mNeedStarIcon", kGap, kIconScale, 2.0f);
        node->addChild(plate, 5, "mNeedStarNumBtn");
        return;
    }
    MySprite* button = ItemActionButton::create(
        "home/kszb_bt_4.png", selectedSkinId_,
        [this](MySprite*) {
            GameData* gd = GameData::getInstance();
            if (!gd->addVideoMc()) return;
            schedule([this](float dt) { updateVideoCallback(dt); }, kPollSeconds, kVideoKey);
            gd->showVideo("HOME_SKIN_VIDEO", "unlockskin", "gamepage");
        },
        true);
    if (button == nullptr) return;
    button->setPosition(at);
    engine::Label* label = ItemActionButton::addKeyLabel(button, "Equip", kFont);
    ItemActionButton::addIcon(button, label, "home/sy_bt_2_2.png", "mVideoIcon", kGap, kIconScale);
    node->addChild(button, 5, "mUnlockBtn");
}

void SkinNodeDialog::addNodeBtn(engine::Node* buttonNode, bool equipped) {
    if (buttonNode == nullptr) return;
    const engine::Size win = ozk_WinSize();
    const engine::Vec2 at(win.width * 0.5f, win.height + curSkinHeight_ + buttonOffset_);
    if (equipped) {
        engine::Sprite* mark = ItemActionButton::createPlate("home/kszb_bt_7.png");
        mark->setPosition(at);
        buttonNode->addChild(mark, 5, "mEquippedSp");
        return;
    }
    MySprite* button = ItemActionButton::create(
        "home/kszb_bt_4.png", selectedSkinId_,
        [this](MySprite*) {
            GameData::getInstance()->setCurSkin(selectedSkinId_);
            setCurSkinBtn(-1);
        },
        true);
    if (button == nullptr) return;
    button->setPosition(at);
    ItemActionButton::addKeyLabel(button, "Equip", kFont);
    buttonNode->addChild(button, 5, "mEquipBtn");
}

void SkinNodeDialog::updateVideoCallback(float /*dt*/) {
    const int result = GameData::getInstance()->takeVideoResult();
    if (result == GameData::kVideoPending) return;
    unschedule(kVideoKey);
    if (result == GameData::kVideoRewarded) onSkinUnlock(this);
}

void SkinNodeDialog::onSkinUnlock(engine::Ref* /*sender*/) {
    GameData* data = GameData::getInstance();
    data->setCurSkin(selectedSkinId_);
    if (const SkinModel* skin = data->getSkinByID(selectedSkinId_)) {
        track_firebase_event_list("unlock_block", "block_name;way;placement",
                                  skin->getSkinName() + ";ad;gamepage");
        data->unlockSkin(selectedSkinId_);
        for (const engine::RefPtr<MySprite>& icon : getIcons()) {
            if (icon->getTag() != selectedSkinId_) continue;
            icon->setOpacity(255);
            setOpacityOf(icon.get(), "mSpSuo", 0);
        }
    }
    setCurSkinBtn(-1);
}

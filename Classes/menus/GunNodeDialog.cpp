#include "Classes/menus/GunNodeDialog.h"

#include <string>

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "Classes/menus/GetGunDialog.h"
#include "Classes/menus/GoldPayment.h"
#include "Classes/menus/ItemActionButton.h"
#include "Classes/menus/ShowcaseTouchArea.h"
#include "Classes/platform/FirebaseAnalyticsService.h"
#include "engine/scene/Label.h"
#include "engine/scene/Model3D.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kClickSound = "mp3/btn.mp3";
constexpr const char* kChangeSound = "mp3/huanqiang.mp3";
constexpr const char* kBuildKey = "GunNodeDialog.addAllIconBg";
constexpr const char* kRotateKey = "GunNodeDialog.updateSprite3DRotate";
constexpr const char* kVideoKey = "GunNodeDialog.updateVideoCallback";
constexpr const char* kVideoUpKey = "GunNodeDialog.updateVideoUpCallback";
constexpr float kBuildDelay = 0.1f;
constexpr float kTouchAreaHeight = 350.0f;
const engine::Color3B kEquippedColor(75, 0, 106);
constexpr uint8_t kEquippedOpacity = 80;
// The selection mark is a glow frame a little larger than the icon.
constexpr const char* kSelectionMark = "gunlayer/txtu.png";
constexpr float kSelectionMargin = 20.0f;

// The selection mark "mSpGou" fitted around an icon.
void addSelectionMark(engine::Node* icon) {
    engine::Sprite* mark = ozk_CreateSprite(kSelectionMark);
    const engine::Size natural = mark->getContentSize();
    const engine::Size size = icon->getContentSize();
    if (natural.width > 0.0f && natural.height > 0.0f) {
        mark->setScale((size.width + kSelectionMargin) / natural.width,
                       (size.height + kSelectionMargin) / natural.height);
    }
    mark->setPosition(perVec(0.5f, 0.5f, icon));
    mark->setOpacity(0);
    icon->addChild(mark, 3, "mSpGou");
}

void setOpacityOf(engine::Node* parent, const char* name, uint8_t opacity) {
    if (engine::Node* node = parent != nullptr ? parent->getChildByName(name) : nullptr)
        node->setOpacity(opacity);
}

}  // namespace

GunNodeDialog* GunNodeDialog::create() {
    return engine::Factory::create<GunNodeDialog>();
}

void GunNodeDialog::onExit() {
    unscheduleAllCallbacks();
    IconCarousel::onExit();
}

void GunNodeDialog::addGunNode(bool readyPage) {
    GameData* data = GameData::getInstance();
    readyPage_ = readyPage;
    selectedGunId_ = data->getCurGun();
    if (readyPage && data->getCurGameNum() > 2) {
        // After a few games, offer the first gun a video unlocks.
        for (int i = 0; i < data->getGunCount(); ++i) {
            const GunModel* gun = data->getGunByIndex(i);
            if (gun == nullptr || gun->getGunType() == 0 || gun->getGunType() == 2 ||
                gun->getGunNeedStar() != 0 || data->getChickenGun(gun)) {
                continue;
            }
            selectedGunId_ = gun->getGunId();
            break;
        }
    }
    buttonOffset_ = readyPage ? kReadyButtonOffset : kHomeButtonOffset;
    scheduleOnce([this](float dt) { addAllIconBg(dt); }, kBuildDelay, kBuildKey);
}

void GunNodeDialog::addAllIconBg(float /*dt*/) {
    StripLook look;
    if (readyPage_) {
        look.picture = "home/kszb_bg_1.png";
        look.size = engine::Size(ozk_WinSize().width, 150.0f);
        look.claimBelow = 75.0f;
    } else {
        look.picture = "home/sy_bg_7.png";
        look.size = engine::Size(678.0f, 123.0f);
    }
    look.leftLimit = -2.0f;
    look.rightLimit = 6.0f;
    const int count = GameData::getInstance()->getGunCount();
    if (!buildStrip(look, curGunHeight_, count)) return;
    iconCount_ = count;

    if (!readyPage_) {
        const engine::Size win = ozk_WinSize();
        engine::Sprite* backdrop = ozk_CreateSprite("home/sy_bg_0.png");
        backdrop->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_TOP);
        backdrop->setPosition(win.width * 0.5f, win.height);
        backdrop->setGlobalZOrder(-1.0f);  // behind every screen, over the background
        addChild(backdrop, -1, "mDiBg");
        schedule([this](float dt) { updateSprite3DRotate(dt); }, kRotateKey);
    }
    setCurGunBtn(selectedGunId_);
}

MySprite* GunNodeDialog::makeIcon(int index) {
    GameData* data = GameData::getInstance();
    GunModel* gun = data->getGunByIndex(index);
    if (gun == nullptr) return nullptr;
    data->unlockGunByStars(gun->getGunId());
    MySprite* icon = ozk_CreateMySprite(
        gun->getGunImage(), [this](MySprite* sender) { onIconTap(sender); }, ClickEffectNone);
    if (icon == nullptr) return nullptr;
    icon->setTag(gun->getGunId());
    icon->setScale(kNormalScale);
    const engine::Size size = icon->getContentSize();
    engine::Sprite* frame = ozk_CreateSprite("home/sy_pic_6_3.png");
    frame->setPosition(perVec(0.5f, 0.5f, icon));
    icon->addChild(frame, 1, "mGunMc");
    addSelectionMark(icon);
    engine::Sprite* lock = ozk_CreateSprite("home/sy_pic_4.png");
    lock->setPosition(perVec(0.5f, 0.5f, icon));
    icon->addChild(lock, 4, "mSpSuo");
    engine::Sprite* equipped = ozk_CreateSprite("home/sy_pic_6_2.png");
    equipped->setPosition(size.width - 16.0f, size.height - 16.0f);
    icon->addChild(equipped, 5, "mGunSelected");
    return icon;
}

int GunNodeDialog::updateCurGunBtn() {
    GameData* data = GameData::getInstance();
    int selected = -1;
    const auto& icons = getIcons();
    for (int i = 0; i < static_cast<int>(icons.size()); ++i) {
        MySprite* icon = icons[i].get();
        const bool chosen = icon->getTag() == selectedGunId_;
        if (chosen) selected = i;
        icon->setScale(chosen ? kSelectedScale : kNormalScale);
        setOpacityOf(icon, "mGunSelected", icon->getTag() == data->getCurGun() ? 255 : 0);
        setOpacityOf(icon, "mSpGou", chosen ? 255 : 0);
        const GunModel* gun = data->getGunByID(icon->getTag());
        const bool locked = gun != nullptr && gun->getGunType() != 0;
        icon->setOpacity(locked ? kLockedIconOpacity : 255);
        setOpacityOf(icon, "mSpSuo", locked ? 255 : 0);
    }
    return selected;
}

void GunNodeDialog::onIconChosen(MySprite* icon) {
    GameData* data = GameData::getInstance();
    const int gunId = icon->getTag();
    if (gunId == selectedGunId_ || data->IsAddGunComingSoon(gunId)) {
        data->playEffect(kClickSound);
        return;
    }
    data->playEffect(kChangeSound);
    selectedGunId_ = gunId;
    setCurGunBtn(-1);
}

void GunNodeDialog::setCurGunBtn(int gunId) {
    engine::RefPtr<GunNodeDialog> keep(this);  // the user-gun callback may close the panel
    if (gunId != -1) {
        selectedGunId_ = gunId;
        onIconBgPos(true);
    } else {
        updateCurGunBtn();
    }
    removeChildByName("mCurGunNode");
    GameData* data = GameData::getInstance();
    const GunModel* gun = data->getGunByID(selectedGunId_);
    if (gun == nullptr) return;
    if (data->unlockGunByStars(selectedGunId_)) updateCurGunBtn();
    engine::Node* node = engine::Node::create();
    addChild(node, 101, "mCurGunNode");

    if (!readyPage_) {
        addModel(selectedGunId_, gun->getGunType() != 0);
    } else if (gunId == -1 || selectedGunId_ != data->getCurGun()) {
        // The ready page shows the chosen gun; the equipped one stays equipped.
        const int equipped = data->getCurGun();
        data->setCurGun(selectedGunId_);
        if (userGunCallback_) {
            Callback callback = userGunCallback_;
            callback(this);
        }
        data->setCurGun(equipped);
    }
    addAction(node);
}

void GunNodeDialog::addModel(int gunId, bool locked) {
    engine::Node* node = getChildByName("mCurGunNode");
    const engine::Size win = ozk_WinSize();
    const engine::Vec2 at(win.width * 0.5f, win.height * ((curGunHeight_ + modelOffset_) / 1280.0f + 1.0f));
    if (engine::Model3D* model = GameData::getInstance()->addCurGun3DTop(gunId)) {
        model->setPosition(at);
        node->addChild(model, 2, "mCurGunTop");
        if (locked) {
            model->setOpacity(kLockedModelOpacity);
            engine::Sprite* lock = ozk_CreateSprite("gunlayer/sdqx_pic_2.png");
            lock->setPosition(at);
            node->addChild(lock, 3, "mUnlockedSp");
        }
    }
    if (engine::ParticleSystem* sparkles = engine::ParticleSystem::create("home/sy_xing.plist")) {
        sparkles->setPosition(at);
        node->addChild(sparkles, 1, "mTXp1");
    }
    dragging_ = false;
    ShowcaseTouchArea::Handlers handlers;
    if (!locked) {
        handlers.began = [this] { dragging_ = true; };
        handlers.moved = [this](float dx) { turnModel(dx * kDragDegreesPerPoint); };
        handlers.ended = [this] { dragging_ = false; };
    }
    if (engine::Node* area = ShowcaseTouchArea::create(engine::Size(win.width, kTouchAreaHeight),
                                                       at - engine::Vec2(0.0f, 15.0f), handlers)) {
        node->addChild(area, 4);
    }
}

void GunNodeDialog::addAction(engine::Node* node) {
    GameData* data = GameData::getInstance();
    const GunModel* gun = data->getGunByID(selectedGunId_);
    if (gun == nullptr) return;
    const engine::Size win = ozk_WinSize();
    const engine::Vec2 at(win.width * 0.5f, win.height + curGunHeight_ + buttonOffset_);
    const float font = readyPage_ ? 44.0f : 33.0f;
    const float gap = readyPage_ ? 15.0f : 12.0f;
    const float iconScale = readyPage_ ? 1.3f : 1.0f;
    const char* plain = readyPage_ ? "home/kszb_bt_4.png" : "home/sy_bt_3.png";
    const int id = selectedGunId_;

    if (data->getChickenGun(gun)) {
        if (engine::Label* label = MultiLangLabelTTF::create("chicken_gun", font, engine::Color3B::WHITE)) {
            label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
            label->setPosition(at);
            ItemActionButton::fitWidth(label, win.width - 2.0f * ItemActionButton::kSideMargin);
            node->addChild(label, 5, "mChickenlabel");
        }
        return;
    }

    MySprite* button = nullptr;
    if (gun->getGunType() != 0) {
        // A coming-soon gun is never offered.
        if (gun->getGunType() == 2) return;
        if (gun->getGunNeedStar() > 0) {
            engine::Sprite* plate = ItemActionButton::createPlate(plain);
            plate->setPosition(at);
            engine::Label* label = ItemActionButton::addTextLabel(
                plate,
                ozk_formatText("%d/", data->getStarsNum()) + ozk_formatText("%d", gun->getGunNeedStar()),
                font);
            if (label != nullptr) label->setName("mNeedStarlabel");
            ItemActionButton::addIcon(plate, label, "home/sy_ic_2.png", "mNeedStarIcon", gap, iconScale,
                                      2.0f);
            node->addChild(plate, 5, "mNeedStarNumBtn");
            return;
        }
        if (gun->getGunGold() != 0 && !readyPage_) {
            button = ItemActionButton::create(
                "home/sy_bt_3_3.png", id,
                [this](MySprite* b) {
                    const GunModel* g = GameData::getInstance()->getGunByID(b->getTag());
                    if (g == nullptr || !GoldPayment::pay(g->getGunGold())) return;
                    paidByVideo_ = false;
                    onGunUnlock(b);
                },
                true);
            if (button != nullptr) {
                engine::Label* label =
                    ItemActionButton::addTextLabel(button, ozk_formatText("%d", gun->getGunGold()), 33.0f);
                ItemActionButton::addIcon(button, label, "home/sy_ic_1.png", "mGoldIcon", gap);
            }
        } else {
            button = ItemActionButton::create(
                plain, id,
                [this](MySprite*) {
                    startVideo("HOME_GUN_VIDEO", readyPage_ ? "gamepage" : "homepage", kVideoKey,
                               &GunNodeDialog::updateVideoCallback);
                },
                true);
            if (button != nullptr) {
                engine::Label* label = ItemActionButton::addKeyLabel(button, "Equip", font);
                ItemActionButton::addIcon(button, label, "home/sy_bt_2_2.png", "mVideoIcon", gap, iconScale);
            }
        }
        if (button != nullptr) {
            button->setPosition(at);
            node->addChild(button, 5, "mUnlockBtn");
        }
        return;
    }

    const bool equipped = id == data->getCurGun();
    if (gun->getGunIsLevel() && equipped && gun->getGunCurLevel() < gun->getGunMaxLevel()) {
        if (gun->getGunUpLevel() != 0) {
            button = ItemActionButton::create(
                "home/sy_bt_3_2.png", id,
                [this](MySprite* b) {
                    const GunModel* g = GameData::getInstance()->getGunByID(b->getTag());
                    if (g == nullptr || !GoldPayment::pay(g->getGunUpLevel())) return;
                    onGunUp();
                },
                true);
            if (button != nullptr) {
                const std::string text = ozk_formatText(
                    MultiLanguageManagerLabel::getInstance()->getNewString("level_up"), gun->getGunUpLevel());
                engine::Label* label = ItemActionButton::addTextLabel(button, text, 33.0f);
                ItemActionButton::addIcon(button, label, "home/sy_ic_1.png", "mGoldIcon", 12.0f);
            }
        } else {
            button = ItemActionButton::create(
                "home/sy_bt_3_2.png", id,
                [this](MySprite*) {
                    startVideo("HOME_GUN_VIDEO_UP", "homepage", kVideoUpKey,
                               &GunNodeDialog::updateVideoUpCallback);
                },
                true);
            if (button != nullptr) {
                engine::Label* label = ItemActionButton::addKeyLabel(button, "up", 33.0f);
                ItemActionButton::addIcon(button, label, "home/sy_bt_2_2.png", "mVideoIcon", 12.0f);
            }
        }
        if (button != nullptr) {
            button->setPosition(at);
            node->addChild(button, 5, "mLevelUpBtn");
        }
        return;
    }
    addNodeBtn(node, equipped);
}

void GunNodeDialog::addNodeBtn(engine::Node* buttonNode, bool equipped) {
    if (buttonNode == nullptr) return;
    const engine::Size win = ozk_WinSize();
    const engine::Vec2 at(win.width * 0.5f, win.height + curGunHeight_ + buttonOffset_);
    if (equipped) {
        engine::Sprite* mark =
            ItemActionButton::createPlate(readyPage_ ? "home/kszb_bt_7.png" : "home/sy_bt_3_4.png");
        mark->setPosition(at);
        if (!readyPage_) {
            if (engine::Label* label =
                    ItemActionButton::addKeyLabel(mark, "Equipped", 33.0f, kEquippedColor)) {
                label->setOpacity(kEquippedOpacity);
            }
        }
        buttonNode->addChild(mark, 5, "mEquippedSp");
        return;
    }
    MySprite* button = ItemActionButton::create(
        readyPage_ ? "home/kszb_bt_4.png" : "home/sy_bt_3.png", selectedGunId_,
        [this](MySprite*) {
            GameData::getInstance()->setCurGun(selectedGunId_);
            setCurGunBtn(-1);
        },
        true);
    if (button == nullptr) return;
    button->setPosition(at);
    ItemActionButton::addKeyLabel(button, "Equip", readyPage_ ? 44.0f : 33.0f);
    buttonNode->addChild(button, 5, "mEquipBtn");
}

void GunNodeDialog::startVideo(const char* placement, const char* page, const char* pollKey,
                               void (GunNodeDialog::*poll)(float)) {
    GameData* data = GameData::getInstance();
    if (!data->addVideoMc()) return;
    schedule([this, poll](float dt) { (this->*poll)(dt); }, kPollSeconds, pollKey);
    data->showVideo(placement, "unlockgun", page);
}

void GunNodeDialog::updateVideoCallback(float /*dt*/) {
    const int result = GameData::getInstance()->takeVideoResult();
    if (result == GameData::kVideoPending) return;
    unschedule(kVideoKey);
    if (result != GameData::kVideoRewarded) return;
    paidByVideo_ = true;
    onGunUnlock(this);
}

void GunNodeDialog::updateVideoUpCallback(float /*dt*/) {
    const int result = GameData::getInstance()->takeVideoResult();
    if (result == GameData::kVideoPending) return;
    unschedule(kVideoUpKey);
    if (result == GameData::kVideoRewarded) onGunUp();
}

void GunNodeDialog::onGunUnlock(engine::Ref* /*sender*/) {
    GameData* data = GameData::getInstance();
    data->setCurGun(selectedGunId_);
    if (const GunModel* gun = data->getGunByID(selectedGunId_)) {
        track_firebase_event_list("unlock_gun", "gun_name;way;placement",
                                  gun->getGunName() + ";" + (paidByVideo_ ? "ad" : "diamond") + ";" +
                                      (readyPage_ ? "gamepage" : "homepage"));
        data->unlockGun(selectedGunId_);
        for (const engine::RefPtr<MySprite>& icon : getIcons()) {
            if (icon->getTag() != selectedGunId_) continue;
            icon->setOpacity(255);
            setOpacityOf(icon.get(), "mSpSuo", 0);
        }
    }
    setCurGunBtn(-1);
    if (readyPage_) return;
    // The dialog lives on the scene: it keeps the picker until it is done.
    engine::RefPtr<GunNodeDialog> self(this);
    GetGunDialog::openNewGun(selectedGunId_, [self] {
        if (!self->isRunning() || !self->continueCallback_) return;
        Callback callback = self->continueCallback_;
        callback(self.get());
    });
}

void GunNodeDialog::onGunUp() {
    GameData::getInstance()->levelUpGun(selectedGunId_);
    setCurGunBtn(-1);
}

void GunNodeDialog::updateSprite3DRotate(float dt) {
    if (dragging_) return;
    turnModel(kTurnDegreesPerSecond * dt);
}

void GunNodeDialog::turnModel(float degrees) {
    engine::Node* node = getChildByName("mCurGunNode");
    engine::Node* model = node != nullptr ? node->getChildByName("mCurGunTop") : nullptr;
    if (model == nullptr) return;
    const engine::Vec3 r = model->getRotation3D();
    model->setRotation3D(engine::Vec3(r.x, r.y + degrees, r.z));
}

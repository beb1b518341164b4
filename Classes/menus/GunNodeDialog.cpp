/*
 * Runs the gun picker of two pages: the home page shows a turning model, the ready page previews
 * the chosen gun through a callback. addGunNode picks the first gun to view and schedules the
 * strip; from then on changes go through setCurGunBtn, which throws away "mCurGunNode" and builds
 * it again with the fitting button. Taps, payments and finished videos change the data first and
 * then come back to it with -1. selectedGunId_ is the gun being viewed, while GameData's current
 * gun is the equipped one, and the two often differ.
 */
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
#include "Classes/menus/VideoUnlock.h"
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

}  // namespace

GunNodeDialog* GunNodeDialog::create() {
    return engine::Factory::create<GunNodeDialog>();
}

// Sets the page, the gun and the button offset now, because the delayed build reads all three. The
// equipped gun is the starting choice and stays so when the search below finds nothing.
void GunNodeDialog::addGunNode(bool readyPage) {
    GameData* data = GameData::getInstance();
    readyPage_ = readyPage;
    selectedGunId_ = data->getCurGun();
    // True from a game number of 3 on.
    if (readyPage && data->getCurGameNum() > 2) {
        // After a few games, offer the first gun a video unlocks.
        for (int i = 0; i < data->getGunCount(); ++i) {
            const GunModel* gun = data->getGunByIndex(i);
            // Skips the guns for which addAction shows no video button on the ready page: type 0
            // is already open, type 2 is coming soon, and star and chicken guns have their own
            // way. A gun with a gold price passes, since the ready page offers it for a video.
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

// Builds the strip once, after the delay. If buildStrip fails, nothing more is made: no backdrop,
// timer, model or button.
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

    // The ready page creates no model in this panel, so it needs neither the backdrop nor the
    // turning timer.
    if (!readyPage_) {
        const engine::Size win = ozk_WinSize();
        engine::Sprite* backdrop = ozk_CreateSprite("home/sy_bg_0.png");
        backdrop->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_TOP);
        backdrop->setPosition(win.width * 0.5f, win.height);
        backdrop->setGlobalZOrder(-1.0f);  // behind every screen, over the background
        addChild(backdrop, -1, "mDiBg");
        schedule([this](float dt) { updateSprite3DRotate(dt); }, kRotateKey);
    }
    // Must follow buildStrip, since the icons have to exist before they can be marked. Passing the
    // id instead of -1 also brings the strip's position up to date.
    setCurGunBtn(selectedGunId_);
}

// Makes the strip icon for one catalog index, or null when there is no such gun or no icon could
// be made.
MySprite* GunNodeDialog::makeIcon(int index) {
    GameData* data = GameData::getInstance();
    GunModel* gun = data->getGunByIndex(index);
    if (gun == nullptr) return nullptr;
    // Comes before addStateMarks, so a gun whose stars have just been reached is marked as open
    // from the start.
    data->unlockGunByStars(gun->getGunId());
    MySprite* icon = ozk_CreateMySprite(
        gun->getGunImage(), [this](MySprite* sender) { onIconTap(sender); }, ClickEffectNone);
    if (icon == nullptr) return nullptr;
    // The tag carries the gun id, not the index; onIconChosen reads it back.
    icon->setTag(gun->getGunId());
    icon->setScale(kNormalScale);
    const engine::Size size = icon->getContentSize();
    engine::Sprite* frame = ozk_CreateSprite("home/sy_pic_6_3.png");
    frame->setPosition(perVec(0.5f, 0.5f, icon));
    icon->addChild(frame, 1, "mGunMc");
    addStateMarks(icon);
    engine::Sprite* equipped = ozk_CreateSprite("home/sy_pic_6_2.png");
    // Sits 16 in from the top right corner: on an icon 120 by 120 its centre is at (104, 104).
    equipped->setPosition(size.width - 16.0f, size.height - 16.0f);
    icon->addChild(equipped, 5, "mGunSelected");
    return icon;
}

// Marks the viewed and the equipped gun separately. The function passed last tells which icons
// count as locked: any type other than 0, so coming-soon guns too, while an unknown id does not.
int GunNodeDialog::updateCurGunBtn() {
    GameData* data = GameData::getInstance();
    return markIconStates(selectedGunId_, data->getCurGun(),
                          {kNormalScale, kSelectedScale, kLockedIconOpacity, "mGunSelected"}, [data](int id) {
                              const GunModel* gun = data->getGunByID(id);
                              return gun != nullptr && gun->getGunType() != 0;
                          });
}

void GunNodeDialog::onIconChosen(MySprite* icon) {
    GameData* data = GameData::getInstance();
    const int gunId = icon->getTag();
    // Tapping the gun already viewed, or one that is coming soon, changes nothing and gives just
    // the click sound, which saves rebuilding the model.
    if (gunId == selectedGunId_ || data->IsAddGunComingSoon(gunId)) {
        data->playEffect(kClickSound);
        return;
    }
    data->playEffect(kChangeSound);
    // Set before the call, because -1 tells setCurGunBtn to use the gun stored here.
    selectedGunId_ = gunId;
    setCurGunBtn(-1);
}

// With an id it selects that gun and repositions the strip; with -1 it keeps selectedGunId_ and
// refreshes the icon marks. Either way the model and the button are then built anew from the
// current data, so call it after the data has changed.
void GunNodeDialog::setCurGunBtn(int gunId) {
    engine::RefPtr<GunNodeDialog> keep(this);  // the user-gun callback may close the panel
    if (gunId != -1) {
        selectedGunId_ = gunId;
        onIconBgPos(true);
    } else {
        updateCurGunBtn();
    }
    // Removed before the lookup, so an unknown gun leaves no old model or button behind.
    removeChildByName("mCurGunNode");
    GameData* data = GameData::getInstance();
    const GunModel* gun = data->getGunByID(selectedGunId_);
    if (gun == nullptr) return;
    // Stars may have been earned since the strip was built. This runs before the gun's type is
    // read below, so a gun opened here gets the model and button of an open one.
    if (data->unlockGunByStars(selectedGunId_)) updateCurGunBtn();
    engine::Node* node = engine::Node::create();
    addChild(node, 101, "mCurGunNode");

    if (!readyPage_) {
        // The first build with the equipped gun skips the callback; a different gun or a refresh
        // with -1 runs it. With gun 3 equipped, opening on 3 stays silent, while tapping gun 5
        // runs the callback with 5 as the current gun and then puts 3 back.
        addModel(selectedGunId_, gun->getGunType() != 0);
    } else if (gunId == -1 || selectedGunId_ != data->getCurGun()) {
        // The ready page shows the chosen gun; the equipped one stays equipped.
        const int equipped = data->getCurGun();
        // The current gun is swapped just while the callback runs. A gun the callback itself
        // equips is overwritten by the restore that follows.
        data->setCurGun(selectedGunId_);
        if (userGunCallback_) {
            Callback callback = userGunCallback_;
            callback(this);
        }
        data->setCurGun(equipped);
    }
    // Comes after the equipped gun is restored, because addAction compares the viewed gun with it;
    // earlier, a gun merely previewed would look equipped.
    addAction(node);
}

// Expects "mCurGunNode" to be in place already, as setCurGunBtn ensures.
void GunNodeDialog::addModel(int gunId, bool locked) {
    engine::Node* node = getChildByName("mCurGunNode");
    const engine::Size win = ozk_WinSize();
    // The offset is scaled from a window 1280 high. In a window 1600 high, offsets adding up to
    // -400 give 1600 * (1 - 0.3125) = 1100, which is 500 below the top.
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
    // A rebuild can remove the old strip in the middle of a drag; without this reset the timer
    // could stay paused for the new model.
    dragging_ = false;
    ShowcaseTouchArea::Handlers handlers;
    // A locked gun gets a strip with empty handlers, so dragging does not turn it, though the
    // timer still does.
    if (!locked) {
        handlers = ShowcaseTouchArea::spinning(dragging_, kDragDegreesPerPoint,
                                               [this](float degrees) { turnModel(degrees); });
    }
    if (engine::Node* area = ShowcaseTouchArea::createBelow(at, kTouchAreaHeight, handlers)) {
        node->addChild(area, 4);
    }
}

// Picks one control for the viewed gun, and the order of the tests matters: a chicken gun shows
// its label whatever its type, a locked gun gets its price or video, an equipped gun with levels
// left gets the upgrade, and the rest go to addNodeBtn.
void GunNodeDialog::addAction(engine::Node* node) {
    GameData* data = GameData::getInstance();
    const GunModel* gun = data->getGunByID(selectedGunId_);
    if (gun == nullptr) return;
    const engine::Size win = ozk_WinSize();
    // Unlike the model's place, this offset is not scaled: offsets adding up to -400 in a window
    // 1600 high put the button at 1200.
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
            ozk_FitWidth(label, win.width - 2.0f * ItemActionButton::kSideMargin);
            node->addChild(label, 5, "mChickenlabel");
        }
        return;
    }

    MySprite* button = nullptr;
    if (gun->getGunType() != 0) {
        // A coming-soon gun is never offered.
        if (gun->getGunType() == 2) return;
        // A star price comes before gold and video, and its plate has no tap action here; such a
        // gun is opened by unlockGunByStars when the picker is built or refreshed.
        if (gun->getGunNeedStar() > 0) {
            ItemActionButton::addStarPlate(node, 5, at, plain, gun->getGunNeedStar(), font,
                                           {gap, iconScale, 2.0f});
            return;
        }
        // Gold is accepted on the home page only. A gun priced at 500 shows 500 there and a video
        // button on the ready page; a price of 0 means a video on both.
        if (gun->getGunGold() != 0 && !readyPage_) {
            button = ItemActionButton::create(
                "home/sy_bt_3_3.png", id,
                [this](MySprite* b) {
                    const GunModel* g = GameData::getInstance()->getGunByID(b->getTag());
                    // The gun is looked up before pay is called, so an unknown id costs nothing,
                    // and an unpaid price unlocks nothing.
                    if (g == nullptr || !GoldPayment::pay(g->getGunGold())) return;
                    // Set before onGunUnlock, which reports the way of payment from it; an earlier
                    // video would otherwise still count.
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
            button = ItemActionButton::createVideoButton(
                plain, id,
                [this](MySprite*) {
                    startVideo("HOME_GUN_VIDEO", readyPage_ ? "gamepage" : "homepage", kVideoKey,
                               &GunNodeDialog::updateVideoCallback);
                },
                true, font, "home/sy_bt_2_2.png", {gap, iconScale});
        }
        if (button != nullptr) {
            button->setPosition(at);
            node->addChild(button, 5, "mUnlockBtn");
        }
        return;
    }

    const bool equipped = id == data->getCurGun();
    // Upgrades are for the equipped gun, so another gun has to be equipped first. Level 3 of 5
    // gets the button; at 5 of 5 the test fails and the equipped mark is shown instead.
    if (gun->getGunIsLevel() && equipped && gun->getGunCurLevel() < gun->getGunMaxLevel()) {
        // An upgrade price of 0 means this level is paid for with a video.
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
                // The translated "level_up" text is a format string that takes the price.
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

// Reached for open guns that are not equipped or have no upgrade left. It shows either the
// equipped mark or a button that equips the gun.
void GunNodeDialog::addNodeBtn(engine::Node* buttonNode, bool equipped) {
    if (buttonNode == nullptr) return;
    const engine::Size win = ozk_WinSize();
    const engine::Vec2 at(win.width * 0.5f, win.height + curGunHeight_ + buttonOffset_);
    engine::Sprite* action = ItemActionButton::addEquipAction(
        buttonNode, 5, at, equipped, readyPage_ ? "home/kszb_bt_7.png" : "home/sy_bt_3_4.png",
        readyPage_ ? "home/kszb_bt_4.png" : "home/sy_bt_3.png", selectedGunId_, readyPage_ ? 44.0f : 33.0f,
        [this](MySprite*) {
            // Equipped before the rebuild, which reads the current gun to choose between mark and
            // button.
            GameData::getInstance()->setCurGun(selectedGunId_);
            setCurGunBtn(-1);
        },
        true);
    // The home picker's equipped mark says so.
    if (equipped && !readyPage_ && action != nullptr) {
        if (engine::Label* label = ItemActionButton::addKeyLabel(action, "Equipped", 33.0f, kEquippedColor)) {
            label->setOpacity(kEquippedOpacity);
        }
    }
}

// Shared by unlocking and upgrading, which differ in placement, key and polling method. `pollKey`
// must be the key that `poll` hands to VideoUnlock::ended, or the timer and the check would not
// belong together.
void GunNodeDialog::startVideo(const char* placement, const char* page, const char* pollKey,
                               void (GunNodeDialog::*poll)(float)) {
    VideoUnlock::start(
        this, pollKey, kPollSeconds, [this, poll](float dt) { (this->*poll)(dt); }, placement, "unlockgun",
        page);
}

void GunNodeDialog::updateVideoCallback(float /*dt*/) {
    bool rewarded = false;
    // Returns on each poll until the video has ended, and also when it ended without a reward, so
    // the gun stays locked.
    if (!VideoUnlock::ended(this, kVideoKey, &rewarded) || !rewarded) return;
    paidByVideo_ = true;
    onGunUnlock(this);
}

void GunNodeDialog::updateVideoUpCallback(float /*dt*/) {
    bool rewarded = false;
    if (VideoUnlock::ended(this, kVideoUpKey, &rewarded) && rewarded) onGunUp();
}

// Both ways of paying meet here. Equipping and unlocking come before setCurGunBtn(-1), because the
// rebuild chooses the model's look and the button from that state.
void GunNodeDialog::onGunUnlock(engine::Ref* /*sender*/) {
    GameData* data = GameData::getInstance();
    data->setCurGun(selectedGunId_);
    if (const GunModel* gun = data->getGunByID(selectedGunId_)) {
        // Three names and three values, joined by semicolons in the same order; a gun opened by a
        // video at home sends its name followed by ";ad;homepage".
        track_firebase_event_list("unlock_gun", "gun_name;way;placement",
                                  gun->getGunName() + ";" + (paidByVideo_ ? "ad" : "diamond") + ";" +
                                      (readyPage_ ? "gamepage" : "homepage"));
        data->unlockGun(selectedGunId_);
        showIconUnlocked(selectedGunId_);
    }
    setCurGunBtn(-1);
    // On the ready page the refreshed picker is the whole answer; the new-gun dialog belongs to
    // the home page.
    if (readyPage_) return;
    // The dialog lives on the scene: it keeps the picker until it is done.
    engine::RefPtr<GunNodeDialog> self(this);
    GetGunDialog::openNewGun(selectedGunId_, [self] {
        // A download may lie between the tap and this call, and the picker may have left the scene
        // by then. The reference keeps it in memory, and isRunning stops it from continuing a page
        // that is no longer shown.
        if (!self->isRunning() || !self->continueCallback_) return;
        Callback callback = self->continueCallback_;
        callback(self.get());
    });
}

// Runs after the gold or the video has been settled. The rebuild then shows the price of the next
// level, or the equipped mark at the top level.
void GunNodeDialog::onGunUp() {
    GameData::getInstance()->levelUpGun(selectedGunId_);
    setCurGunBtn(-1);
}

void GunNodeDialog::updateSprite3DRotate(float dt) {
    if (dragging_) return;
    turnModel(kTurnDegreesPerSecond * dt);
}

// Looks the model up each time, since setCurGunBtn replaces it at every change and a stored
// pointer would go stale.
void GunNodeDialog::turnModel(float degrees) {
    engine::Node* node = getChildByName("mCurGunNode");
    ozk_TurnAboutVertical(node != nullptr ? node->getChildByName("mCurGunTop") : nullptr, degrees);
}

#include "Classes/game/HomeLayer.h"

#include <algorithm>
#include <cmath>

#include "Classes/calibration/SensitivityDialog.h"
#include "Classes/data/BlockAttribute.h"
#include "Classes/data/GameData.h"
#include "Classes/game/BlockSprite.h"
#include "Classes/game/GameReliveDialog.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/gui/ozkUIProgressBar.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "Classes/menus/GunNodeDialog.h"
#include "Classes/menus/SkinNodeDialog.h"
#include "Classes/platform/DeviceManager.h"
#include "Classes/platform/FirebaseAnalyticsService.h"
#include "Classes/platform/FunctionLibrary.h"
#include "engine/actions/Blink.h"
#include "engine/actions/CallFuncN.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Armature.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Model3D.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

const char* const kUpdateBlocksKey = "updateBlocks";
const char* const kFullHeart = "rhymblast2/yxy_ic_1_2.png";
const char* const kEmptyHeart = "rhymblast2/yxy_ic_1.png";
// Judgement armature names by grade (perfect, great, miss, perfect+).
const char* const kGradeNames[] = {"perfect", "great", "miss", "perfect+"};
// One step of the combo label and backdrop animations.
constexpr float kComboStep = 0.22727f;

Size winSize() {
    return engine::Director::getInstance()->getWinSize();
}

// Of three combo tiers starting at rising counts, the name of the highest one
// that `combo` reaches; null below the first.
const char* comboTier(int combo, const char* const (&names)[3], const int (&from)[3]) {
    for (int i = 2; i >= 0; --i) {
        if (combo >= from[i]) return names[i];
    }
    return nullptr;
}

Vec2 winCentre() {
    const Size win = winSize();
    return Vec2(win.width * 0.5f, win.height * 0.5f);
}

bool lowMemory() {
    return DeviceManager::getInstance()->isLowMemoryDevice();
}

engine::AudioEngine* audio() {
    return engine::AudioEngine::getInstance();
}

// Shows `name` (a sprite frame or a picture file) on `sprite`; a picture that
// cannot be found keeps the current one.
void setPicture(Node* node, const std::string& name) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if (sprite == nullptr) return;
    engine::SpriteFrame* frame = ozk_CreateSprite(name)->getSpriteFrame();
    if (frame != nullptr) sprite->setSpriteFrame(frame);
}

// A nine-slice sprite of a frame or a picture file with `inset` on every side.
engine::Scale9Sprite* createNineSlice(const std::string& name, float inset) {
    engine::Scale9Sprite* sprite =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr
            ? engine::Scale9Sprite::createWithSpriteFrameName(name)
            : engine::Scale9Sprite::create(name);
    if (sprite != nullptr) sprite->setInsets(inset, inset, inset, inset);
    return sprite;
}

// The middle of a node's content in world coordinates, as the hit test sees
// it: its origin's world position plus half its content size times its scale.
Vec2 boxCentre(const Node* node) {
    const Size size = node->getContentSize();
    return node->convertToWorldSpace(Vec2::ZERO) +
           Vec2(size.width * 0.5f * node->getScaleX(), size.height * 0.5f * node->getScaleY());
}

Vec2 contentCentre(const Node* node) {
    const Size size = node->getContentSize();
    return Vec2(size.width * 0.5f, size.height * 0.5f);
}

// Scale 0, then 1.1 in 0.1 s, then 1.0 in 0.1 s.
void popIn(Node* node) {
    if (node == nullptr) return;
    node->setScale(0.0f);
    node->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.1f), engine::ScaleTo::create(0.1f, 1.0f)));
}

// A screen flash: fade in, wait and fade out, 0.1 s each.
void flash(Node* node) {
    node->stopAllActions();
    node->runAction(engine::Sequence::create(engine::FadeIn::create(0.1f), engine::DelayTime::create(0.1f),
                                             engine::FadeOut::create(0.1f)));
}

// A button whose callback removes the button itself (or its panel) stays
// alive until the end of the frame, so the callback never runs inside a
// destroyed object.
void holdUntilFrameEnd(engine::Ref* ref) {
    if (ref == nullptr) return;
    ref->retain();
    ref->autorelease();
}

// A sprite stretched over the whole window, centred, transparent.
engine::Sprite* createWindowFlash(const std::string& picture) {
    engine::Sprite* sprite = ozk_CreateSprite(picture);
    const Size win = winSize();
    const Size size = sprite->getContentSize();
    if (size.width > 0.0f && size.height > 0.0f)
        sprite->setScale(win.width / size.width, win.height / size.height);
    sprite->setPosition(winCentre());
    sprite->setOpacity(0);
    return sprite;
}

// The crosshair armature's drift: a random step of at most 5 points on each
// axis that keeps it within 10 points of `rest`, every 0.5 s, for ever.
void wobble(Node* node, const Vec2& rest) {
    engine::Random* random = engine::Random::getInstance();
    const Vec2 at = node->getPosition();
    auto pick = [random](float from, float centre) {
        for (int tries = 0; tries < 10; ++tries) {
            const float d = static_cast<float>(random->real(-5.0, 5.0));
            if (std::fabs(from + d - centre) <= 10.0f) return d;
        }
        return centre - from;
    };
    const float dx = pick(at.x, rest.x);
    const float dy = pick(at.y, rest.y);
    node->runAction(
        engine::Sequence::create(engine::MoveBy::create(0.5f, Vec2(dx, dy)),
                                 engine::CallFuncN::create([rest](Node* n) { wobble(n, rest); })));
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation and life on stage

HomeLayer::HomeLayer() {
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref*) { onStopGame(nullptr); }, "StopGame");
}

HomeLayer::~HomeLayer() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    unscheduleAllCallbacks();
}

HomeLayer* HomeLayer::create() {
    auto* layer = new HomeLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool HomeLayer::init() {
    return engine::Layer::init();
}

void HomeLayer::onEnter() {
    if (!viewBuilt_) {
        viewBuilt_ = true;
        initView();
    }
    engine::Layer::onEnter();
}

void HomeLayer::onExit() {
    audio()->stopBackgroundMusic(true);
    engine::Layer::onExit();
}

std::array<int, 8> HomeLayer::getResults() const {
    return {processedCount_, chartLength_,      stars_,        diamonds_,
            score_,          perfectPlusCount_, perfectCount_, greatCount_};
}

// ---------------------------------------------------------------------------
// Ready page

void HomeLayer::initView() {
    GameData* data = GameData::getInstance();
    const Size win = winSize();

    // 1. Black backdrop and the loading cover.
    if (engine::Scale9Sprite* black = createNineSlice("mask9.png", 2.0f)) {
        black->setContentSize(win);
        black->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        black->setPosition(winCentre());
        black->setName("mBlackBg");
        black->setGlobalZOrder(-1.0f);
        addChild(black, -100);
    }
    engine::Sprite* cover = ozk_CreateSprite("download/gqjz_bg_1.jpg");
    cover->setPosition(winCentre());
    addChild(cover, 10000);
    cover->runAction(engine::Sequence::create(engine::FadeOut::create(0.3f), engine::RemoveSelf::create()));

    // 2. Run flags.
    firstGame_ = data->getFirstGame();
    freeRevive_ = firstGame_;
    data->setIsReplayStart(false);
    isReplay_ = data->getIsReplay();
    data->setIsReplay(false);
    data->setIsReplayStart(isReplay_);
    isRec_ = data->getIsRecplay();
    data->setIsRecplay(false);
    aimFactor_ = data->getMovePosSc(data->getSensitivityNum());

    // 3. Back button.
    if (MySprite* back = ozk_CreateMySprite(
            "game/wf1_bt_4_2.png", [this](MySprite* sender) { onZtCallback(sender); }, ClickEffectScale)) {
        back->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
        back->setPosition(25.0f, win.height - 25.0f);
        back->setName("mBackBtn");
        back->setVisible(!firstGame_);
        addChild(back, 100);
    }

    // 4. The layer's touches: tap to start or resume, drag to aim.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        return onTouchBeganHandler(touch);
    };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { onTouchMovedHandler(touch); };
    listener->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    listener->onTouchCancelled = [](engine::Touch*, engine::Event*) {};
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  this);

    // 5. Defaults and the song.
    songId_ = 20000;
    mp3Id_ = 0;
    chartId_ = 0;
    songBpm = 125.0f;
    rewardType_ = "diamond";
    bgGroup_ = 2;
    bgCount_ = 2;
    bgIndex_ = 1;
    specialGunSong_ = false;
    songName_.clear();
    int hp = 1;
    SongModel* song = data->getSongByID(data->getCurSong());
    data->setLastSong(data->getCurSong());
    data->setCurShiTingId(-1);

    // 6. What the song brings.
    if (song != nullptr) {
        if (data->getChickenNum() == 2) {
            specialGunSong_ = song->getSongIsChicken();
            if (specialGunSong_ && data->getCurGun() != 16) data->setCurGun(16);
            if (!specialGunSong_ && data->getCurGun() == 16) data->setCurGun(13);
        }
        data->setCurRecStr(song->getSongRecStr());
        mp3Id_ = song->getSongMp3Id();
        chartId_ = song->getSongCsvId();
        songId_ = song->getSongId();
        songBpm = static_cast<float>(song->getSongBpm());
        rewardType_ = song->getSongRewardType();
        bgGroup_ = song->getSongBgNum();
        bgCount_ = song->getSongBgCount();
        hp = song->getSongHp();
        songName_ = song->getSongName();
        track_firebase_event("enter_ingame", "SONG_NAME", songName_);

        engine::Sprite* banner = ozk_CreateSprite("home/kszb_bg_3.png");
        banner->setPosition(perVec(0.5f, 0.85f));
        banner->setName("songNameDi");
        banner->setVisible(!firstGame_);
        addChild(banner, 1);
        const Vec2 centre = contentCentre(banner);
        if (MultiLangLabelTTF* name = MultiLangLabelTTF::create(songName_, 64.0f, engine::Color3B::WHITE)) {
            name->setPosition(centre + Vec2(0.0f, -50.0f));
            const float width = name->getContentSize().width;
            if (width > 600.0f) name->setScale(600.0f / width);
            banner->addChild(name);
        }
        engine::Sprite* tiles = ozk_CreateSprite("home/kszb_pic_1.png");
        tiles->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
        tiles->setPosition(centre + Vec2(50.0f, -120.0f));
        banner->addChild(tiles);
        if (MySelfLabelTTF* best = MySelfLabelTTF::create(ozk_formatText("%d", song->getSongBestTiles()),
                                                          31.0f, engine::Color3B::WHITE)) {
            best->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
            best->setPosition(centre + Vec2(50.0f + 65.0f, -120.0f));
            banner->addChild(best);
        }
    }

    // 7. Chart and background.
    blockAttributes = data->getBlockAttributeMap(ozk_formatText("%d", chartId_));
    bgIndex_ = 1;
    addBg(0);

    // 8. Gun stand.
    engine::Sprite* stand = ozk_CreateSprite("rhymblast2/gundi.png");
    stand->setAnchorPoint(Vec2::ANCHOR_BOTTOM_RIGHT);
    stand->setPosition(win.width, 0.0f);
    stand->setName("mGunDi");
    stand->setGlobalZOrder(-1.0f);
    addChild(stand);

    // 9. Ready-page buttons.
    Node* buttons = Node::create();
    buttons->setName("mBtnNode");
    addChild(buttons, 101);
    if (MySprite* gunBtn = ozk_CreateMySprite(
            "game/kszb_bt_2.png",
            [this](MySprite*) {
                GameData::getInstance()->playEffect("mp3/btn.mp3");
                addGunLayer(0.0f);
                track_firebase_event("enter_readypage_gun");
            },
            ClickEffectScale)) {
        gunBtn->setPosition(win.width - 70.0f, 0.5f * win.height);
        gunBtn->setName("mGunBtn");
        gunBtn->setVisible(!firstGame_ && !specialGunSong_);
        buttons->addChild(gunBtn, 101);
    }
    const Vec2 skinPos(win.width - 70.0f, 0.5f * win.height - 120.0f);
    if (MySprite* skinBtn = ozk_CreateMySprite(
            "game/kszb_bt_3.png",
            [this](MySprite*) {
                GameData::getInstance()->playEffect("mp3/btn.mp3");
                addSkinLayer(0.0f);
                track_firebase_event("enter_readypage_skin");
            },
            ClickEffectScale)) {
        skinBtn->setPosition(skinPos);
        skinBtn->setName("mSkinBtn");
        skinBtn->setVisible(!firstGame_);
        buttons->addChild(skinBtn, 101);
    }
    engine::Sprite* selected = ozk_CreateSprite("home/kszb_pic_3.png");
    selected->setPosition(skinPos);
    selected->setName("mSelected");
    selected->setOpacity(0);
    buttons->addChild(selected, 101);
    if (MySprite* setBtn = ozk_CreateMySprite(
            "rhymblast2/wf1_bt_5.png",
            [this](MySprite*) {
                GameData::getInstance()->playEffect("mp3/btn.mp3");
                engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
                if (scene == nullptr || scene->getChildByName("mSensitivityLayer") != nullptr) return;
                SensitivityDialog* dialog = SensitivityDialog::create();
                if (dialog == nullptr) return;
                // The dialog lives on the scene, so it keeps the layer alive.
                engine::RefPtr<HomeLayer> self(this);
                dialog->setFinishCallback([self](SensitivityDialog*) {
                    GameData* gd = GameData::getInstance();
                    self->aimFactor_ = gd->getMovePosSc(gd->getSensitivityNum());
                });
                dialog->setName("mSensitivityLayer");
                scene->addChild(dialog, 1100);
            },
            ClickEffectScale)) {
        setBtn->setAnchorPoint(Vec2::ANCHOR_TOP_RIGHT);
        setBtn->setPosition(win.width - 25.0f, win.height - 25.0f);
        setBtn->setName("mSetBtn");
        setBtn->setVisible(!firstGame_);
        buttons->addChild(setBtn, 101);
    }

    // 10. Star field.
    if (!lowMemory()) {
        if (engine::ParticleSystem* stars = engine::ParticleSystem::create("rhymblast2/wf_xing.plist")) {
            stars->setPosition(winCentre());
            addChild(stars);
        }
    }

    // 11. Block parent, crosshair, guide.
    Node* moveBg = Node::create();
    moveBg->setName("mMoveBgNode");
    addChild(moveBg, 10);
    addCrosshair(true);
    addGuide();

    // 12. Judgement words and combo displays.
    addBlockArmature("game/lj_miss_1.ExportJson", "lj_miss_1", "miss");
    addBlockArmature("game/lj_good_1.ExportJson", "lj_good_1", "great");
    addBlockArmature("game/lj_Perfect_1.ExportJson", "lj_Perfect_1", "perfect");
    addBlockArmature("game/lj_Perfectjia_1.ExportJson", "lj_Perfectjia_1", "perfect+");
    const Vec2 comboPos(0.5f * win.width, win.height - 380.0f);
    const char* const comboTiers[] = {"0", "10", "25"};
    const char* const comboFonts[] = {"game/wffs_t_3.fnt", "game/wffs_t_2.fnt", "game/wffs_t_4.fnt"};
    for (int i = 0; i < 3; ++i) {
        engine::LabelBMFont* label = engine::LabelBMFont::create("", comboFonts[i]);
        label->setPosition(comboPos);
        label->setOpacity(0);
        label->setName(std::string("mCoutShow") + comboTiers[i]);
        addChild(label, 100);
        engine::Sprite* backdrop = ozk_CreateSprite(std::string("game/CoutShow") + comboTiers[i] + ".png");
        backdrop->setPosition(comboPos);
        backdrop->setOpacity(0);
        backdrop->setName(std::string("mCoutShowSp") + comboTiers[i]);
        addChild(backdrop, 99);
    }

    // 13. Counters, progress, hearts, flashes, the silent music.
    onInitNumber();
    addScoredLable();
    addLife(hp);
    addRedLayer();
    addGreenLayer();
    showSong(false);
    shakeStrength_ = 20;

    // 14. The gun panel comes up by itself on every third ready page.
    data->setCurGameNum(data->getCurGameNum() + 1);
    if (!firstGame_ && data->getShowGunLayer()) {
        scheduleOnce([this](float dt) { addGunLayer(dt); }, 0.05f, "addGunLayer");
        data->setShowGunLayer(false);
    } else if (data->getCurGameNum() >= 3) {
        scheduleOnce([this](float dt) { addGunLayer(dt); }, 0.05f, "addGunLayer");
    }
}

void HomeLayer::onInitNumber() {
    mCurTime = kStartTime;
    nextBlockIndex = 0;
    score_ = 0;
    combo_ = 0;
    perfectPlusCount_ = 0;
    perfectCount_ = 0;
    greatCount_ = 0;
    processedCount_ = 0;
    stars_ = 0;
    diamonds_ = 0;
    lives_ = 3;
    godMode_ = false;
    comboGlow_ = false;
    isGameEnded = false;
    isMusicStarted = false;
    progressSpan_ = 100.0f;
    chartLength_ = static_cast<int>(blockAttributes.size());
}

void HomeLayer::addGuide() {
    const Size win = winSize();
    engine::Scale9Sprite* guide = createNineSlice("guide/yd_bg_1.png", 1.0f);
    if (guide == nullptr) return;
    guide->setContentSize(win);
    guide->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    guide->setPosition(winCentre());
    guide->setName("mGuideBg");
    guide->setOpacity(0);
    addChild(guide, 1000);

    const Vec2 barPos(0.5f * win.width, 0.32f * win.height + 10.0f);
    engine::Sprite* bar = ozk_CreateSprite("rhymblast2/wf1_bg_3.png");
    bar->setPosition(barPos);
    bar->setName("mGuideTiao");
    guide->addChild(bar, 11);

    engine::Sprite* hand = ozk_CreateSprite("rhymblast2/wf1_pic_3.png");
    hand->setPosition(0.5f * win.width + 23.0f, 0.32f * win.height - 118.0f);
    hand->setName("mGuideShou");
    guide->addChild(hand, 11);
    std::vector<engine::FiniteTimeAction*> swipe;
    for (float dx : {20.0f, 30.0f, 60.0f, -60.0f, -30.0f, -40.0f, -30.0f, -60.0f, 60.0f, 30.0f, 20.0f}) {
        swipe.push_back(engine::MoveBy::create(dx == -40.0f ? 0.3f : 0.15f, Vec2(dx, 0.0f)));
    }
    hand->runAction(engine::RepeatForever::create(engine::Sequence::create(swipe)));

    if (MultiLangLabelTTF* label =
            MultiLangLabelTTF::create("Start_Game", 40.0f, engine::Color3B(160, 196, 255))) {
        label->setPosition(barPos);
        label->setName("mGuideLabel");
        guide->addChild(label, 11);
    }
}

void HomeLayer::addBg(int kind) {
    const Size win = winSize();
    const std::string picture =
        "rhymblast2/wf1_bg_" + std::to_string(bgGroup_) + "_" + std::to_string(bgIndex_) + ".jpg";
    if (kind == 0) bgIndex_ = bgIndex_ < bgCount_ ? bgIndex_ + 1 : 1;

    Node* old = getChildByName("mBg");
    if (old == nullptr) {
        engine::Sprite* bg = ozk_CreateSprite(picture);
        bg->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
        bg->setPosition(perVec(0.5f, 0.0f));
        bg->setName("mBg");
        bg->setGlobalZOrder(-1.0f);
        addChild(bg);
        return;
    }

    // A change during play: a flash on the line, the new picture fading in
    // over the old one.
    engine::Sprite* flashSprite = ozk_CreateSprite("dhtp_pic_2.png");
    flashSprite->setPosition(0.5f * win.width, hitLineY);
    flashSprite->setBlendFunc(engine::BlendFunc::ADDITIVE);
    flashSprite->setOpacity(153);
    flashSprite->setScale(0.0f);
    addChild(flashSprite);
    flashSprite->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.6f, 6.0f), engine::FadeTo::create(0.6f, 76)),
        engine::Spawn::create(engine::ScaleTo::create(0.4f, 10.0f), engine::FadeOut::create(0.4f)),
        engine::RemoveSelf::create()));

    Node* bg = nullptr;
    if (kind == 1) {
        if (engine::Scale9Sprite* dark = createNineSlice("mask9.png", 2.0f)) {
            dark->setContentSize(win);
            bg = dark;
        }
    }
    if (bg == nullptr) bg = ozk_CreateSprite(picture);
    bg->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
    bg->setPosition(perVec(0.5f, 0.0f));
    bg->setOpacity(0);
    old->setName("");
    bg->setName("mBg");
    addChild(bg, -1);
    bg->runAction(engine::FadeIn::create(1.0f));
    old->stopAllActions();
    old->runAction(engine::Sequence::create(engine::FadeOut::create(1.0f), engine::RemoveSelf::create()));
    onGunArmature();
}

// ---------------------------------------------------------------------------
// Gun and skin panels

void HomeLayer::addGunLayer(float /*dt*/) {
    Node* panel = openPickerPanel("mGunNodeDi", "mGunBtn");
    if (panel == nullptr) return;
    GunNodeDialog* picker = GunNodeDialog::create();
    picker->setName("mGunNode");
    picker->setUserGunCallback([this](engine::Ref*) {
        if (GameData::getInstance()->getCurGun() != shownGunId_) addCrosshair(false);
    });
    picker->setCurGunHeight(-1.2f * winSize().height);
    panel->addChild(picker);
    picker->addGunNode(true);
    addPanelCloseButton(panel);
    GameData::getInstance()->setCurGameNum(0);
}

void HomeLayer::addSkinLayer(float /*dt*/) {
    Node* panel = openPickerPanel("mSkinNodeDi", "mSkinBtn");
    if (panel == nullptr) return;
    SkinNodeDialog* picker = SkinNodeDialog::create();
    picker->setName("mSkinNode");
    picker->setUserSkinCallback([](engine::Ref*) {});
    picker->setCurSkinHeight(-1.2f * winSize().height);
    panel->addChild(picker);
    picker->addSkinNode();
    addPanelCloseButton(panel);
}

Node* HomeLayer::openPickerPanel(const char* panelName, const char* buttonName) {
    if (getChildByName(panelName) != nullptr) return nullptr;
    DetermineDialog();
    if (Node* buttons = getChildByName("mBtnNode")) {
        Node* selected = buttons->getChildByName("mSelected");
        Node* button = buttons->getChildByName(buttonName);
        if (selected != nullptr && button != nullptr) {
            selected->setPosition(button->getPosition());
            selected->setOpacity(255);
        }
    }
    if (Node* guide = getChildByName("mGuideBg")) guide->setVisible(false);

    Node* panel = Node::create();
    panel->setName(panelName);
    panel->setContentSize(Size(winSize().width, 0.0f));
    panel->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
    panel->setPosition(winCentre());
    addChild(panel, 200);
    return panel;
}

void HomeLayer::addPanelCloseButton(Node* panel) {
    MySprite* close = ozk_CreateMySprite(
        "home/kszb_bt_8.png", [this](MySprite* sender) { closePanel(sender); }, ClickEffectScale);
    if (close == nullptr) return;
    close->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    close->setPosition(0.0f, -0.2f * winSize().height + 62.0f);
    close->setName("mCloseBtn");
    close->setScale(0.0f);
    close->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                              engine::CallFuncN::create([](Node* n) { n->setScale(1.0f); })));
    panel->addChild(close, -1);
}

void HomeLayer::closePanel(engine::Ref* sender) {
    holdUntilFrameEnd(sender);
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    if (Node* guide = getChildByName("mGuideBg")) guide->setVisible(true);
    DetermineDialog();
}

void HomeLayer::DetermineDialog() {
    if (shownGunId_ != GameData::getInstance()->getCurGun()) addCrosshair(false);
    if (Node* buttons = getChildByName("mBtnNode")) {
        if (Node* selected = buttons->getChildByName("mSelected")) selected->setOpacity(0);
    }
    removeChildByName("mGunNodeDi");
    removeChildByName("mSkinNodeDi");
}

// ---------------------------------------------------------------------------
// Start, pause, end, revive

bool HomeLayer::onTouchBeganHandler(engine::Touch* /*touch*/) {
    // A finished (hidden) layer lets touches through to the screens above it.
    if (isGameEnded || !isVisible()) return false;
    onStartGame(nullptr);
    for (const char* name : {"mBackBtn", "mGuideBg", "mBtnNode", "songNameDi"}) {
        if (Node* node = getChildByName(name)) node->setVisible(false);
    }
    return true;
}

void HomeLayer::onStartGame(engine::Ref* /*sender*/) {
    if (isGameEnded) return;
    GameData* data = GameData::getInstance();
    if (isReadyPage) {
        DetermineDialog();
        track_firebase_setproperty("song", ozk_formatText("%d", data->getCurSong()));
        const int starts = data->getUserStartGameNum();
        const char* const rookie[] = {"rookie_taptoplay", "rookie_secondplay", "rookie_thirdplay"};
        if (starts >= 0 && starts <= 2) track_firebase_event(rookie[starts], "SONG_NAME", songName_);
        track_firebase_event_list(
            "click_ingame_taptoplay", "SONG_NAME;is_replay;is_rec",
            songName_ + ";" + (isReplay_ ? "true" : "false") + ";" + (isRec_ ? "true" : "false"));
        data->setUserStartGameNum(starts + 1);
        audio()->setEffectsVolume(data->getGunMusicVolume());
        isReadyPage = false;
        isPaused = false;
        for (BlockSprite* block : liveBlocks) block->removeFromParent();
        liveBlocks.clear();
        addNextBlock();
        updateBlocks(0.0f);
        if (isGameEnded) return;
        schedule([this](float dt) { updateBlocks(dt); }, kUpdateBlocksKey);
        showSong(true);
    } else if (isPaused) {
        isPaused = false;
        schedule([this](float dt) { updateBlocks(dt); }, kUpdateBlocksKey);
        showSong(false);
    }
}

void HomeLayer::onStopGame(engine::Ref* /*sender*/) {
    if (!isVisible()) return;
    audio()->pauseBackgroundMusic();
    if (!isGameEnded && !isPaused) {
        isPaused = true;
        unschedule(kUpdateBlocksKey);
    }
}

void HomeLayer::onZtCallback(engine::Ref* /*sender*/) {
    if (isGameEnded) return;
    GameData* data = GameData::getInstance();
    if (Node* back = getChildByName("mBackBtn")) back->setVisible(false);
    if (auto* gun = dynamic_cast<engine::Model3D*>(getChildByName("mGun3D"))) gun->setForce2DQueue(false);
    data->playEffect("mp3/btn.mp3");
    if (!isPaused) onStopGame(nullptr);

    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildByName("mBgLayer") != nullptr) return;
    engine::Scale9Sprite* panel = create_9scale_mask(nullptr);
    if (panel == nullptr) return;
    panel->setName("mBgLayer");
    scene->addChild(panel, 1000);
    ozk_SwallowAllTouches(panel);

    // The panel lives on the scene, so its buttons keep the layer alive.
    engine::RefPtr<HomeLayer> self(this);
    const Size size = panel->getContentSize();
    const Vec2 centre(size.width * 0.5f, size.height * 0.5f);

    MultiLangLabelTTF* title = MultiLangLabelTTF::create("pause", 61.0f, engine::Color3B(161, 185, 245));
    engine::Sprite* picture = ozk_CreateSprite("fuhuo/fh_bg_3.png");
    if (title != nullptr) {
        title->setPosition(perVec(0.5f, 0.8f, panel));
        panel->addChild(title);
    }
    picture->setPosition(perVec(0.5f, 0.8f, panel));
    panel->addChild(picture);
    if (title != nullptr) alignCenterOnlyPosX(panel, title, picture, 10.0f);
    popIn(title);
    popIn(picture);

    if (MySprite* carryOn = ozk_CreateMySprite(
            "game/zt_bt_1.png", [self](MySprite* sender) { self->onJixuCallback(sender); },
            ClickEffectScale)) {
        carryOn->setPosition(centre);
        const Vec2 mid = contentCentre(carryOn);
        if (MultiLangLabelTTF* shade =
                MultiLangLabelTTF::create("carry_On", 61.0f, engine::Color3B(40, 96, 255))) {
            shade->setPosition(mid + Vec2(0.0f, -3.0f));
            carryOn->addChild(shade, 0);
        }
        if (MultiLangLabelTTF* text = MultiLangLabelTTF::create("carry_On", 61.0f, engine::Color3B::WHITE)) {
            text->setPosition(mid);
            carryOn->addChild(text, 1);
        }
        panel->addChild(carryOn);
        popIn(carryOn);
    }
    if (MySprite* carryOn2 = ozk_CreateMySprite(
            "fuhuo/fh_bt_1.png", [self](MySprite* sender) { self->onJixuCallback(sender); },
            ClickEffectScale)) {
        carryOn2->setPosition(centre.x, 260.0f);
        if (MultiLangLabelTTF* text =
                MultiLangLabelTTF::create("carry_On", 40.0f, engine::Color3B(238, 255, 254))) {
            text->setPosition(contentCentre(carryOn2));
            carryOn2->addChild(text);
        }
        panel->addChild(carryOn2);
        popIn(carryOn2);
    }
    if (MySprite* quit = ozk_CreateMySprite(
            "rhymblast2/wf1_bt_4.png", [self](MySprite* sender) { self->onBackCallback(sender); },
            ClickEffectScale)) {
        quit->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
        quit->setPosition(25.0f, size.height - 25.0f);
        quit->setName("mQuitBtn");
        panel->addChild(quit);
    }
}

void HomeLayer::onJixuCallback(engine::Ref* sender) {
    holdUntilFrameEnd(sender);
    if (Node* back = getChildByName("mBackBtn")) back->setVisible(true);
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        scene->removeChildByName("mBgLayer");
}

void HomeLayer::onBackCallback(engine::Ref* sender) {
    holdUntilFrameEnd(sender);
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        scene->removeChildByName("mBgLayer");
    onGameOver(0.0f);
}

void HomeLayer::onGameOver(float /*dt*/) {
    audio()->setEffectsVolume(0.5f);
    isGameEnded = true;
    audio()->pauseBackgroundMusic();
    // The advert may close after the layer has gone from the scene.
    engine::RefPtr<HomeLayer> self(this);
    GameData::getInstance()->showInterstitialAd([self]() { self->GameCallBack(); }, false, "GameOver");
}

void HomeLayer::GameCallBack() {
    if (overGameDone_) return;
    overGameDone_ = true;
    const Size win = winSize();
    setPosition(10.0f * win.width, win.height);
    setVisible(false);
    OverGameCallback callback = std::move(overGameCallback_);
    overGameCallback_ = nullptr;
    if (callback) callback(nullptr);
}

void HomeLayer::addGameReliveDialog(float /*dt*/) {
    if (getChildByName("mGameReliveDialog") != nullptr) return;
    if (auto* gun = dynamic_cast<engine::Model3D*>(getChildByName("mGun3D"))) gun->setForce2DQueue(false);
    GameReliveDialog* dialog = GameReliveDialog::create();
    if (dialog == nullptr) return;
    dialog->setConfirmCallback([this](GameReliveDialog* d) { onReliveConfirmed(d); });
    dialog->setDismissCallback([this](GameReliveDialog* d) { onReliveCanceled(d); });
    dialog->setName("mGameReliveDialog");
    addChild(dialog, 1000);
    float percent = 0.0f;
    if (auto* bar = dynamic_cast<ozkUIProgressBar*>(getChildByName("scoredProgressBar"))) {
        bar->setLocalZOrder(1001);
        percent = bar->getPercentage();
    }
    for (int i = 1; i <= 3; ++i) {
        if (Node* star = getChildByName(ozk_formatText("mStarSp%d", i))) star->setLocalZOrder(1001);
    }
    dialog->setPercent(static_cast<int>(percent));
    dialog->initView(freeRevive_);
    freeRevive_ = false;
}

void HomeLayer::onReliveConfirmed(engine::Ref* /*sender*/) {
    if (Node* bar = getChildByName("scoredProgressBar")) bar->setLocalZOrder(30);
    for (int i = 1; i <= 3; ++i) {
        if (Node* star = getChildByName(ozk_formatText("mStarSp%d", i))) star->setLocalZOrder(30);
    }
    audio()->setEffectsVolume(GameData::getInstance()->getGunMusicVolume());
    isGameEnded = false;
    setLife(1);
    Node* crosshair = getChildByName("mCrosshair");
    const float lineY = crosshair != nullptr ? crosshair->getPositionY() : hitLineY;
    const float top = winSize().height;
    for (int j = static_cast<int>(liveBlocks.size()) - 1; j >= 0; --j) {
        BlockSprite* block = liveBlocks[j];
        if (block == nullptr) continue;
        if (block->getPositionY() < lineY) {
            if (!block->getBlockIsLong()) countProcessed();
            liveBlocks.erase(liveBlocks.begin() + j);
            block->removeFromParent();
        } else if (block->getPositionY() < top && crosshair != nullptr) {
            block->setPositionX(crosshair->getPositionX());
        }
    }
    addScoredLable();
}

void HomeLayer::onReliveCanceled(engine::Ref* /*sender*/) {
    onGameOver(0.0f);
}

// ---------------------------------------------------------------------------
// Blocks

void HomeLayer::addBlockToScene(BlockSprite* block, int zOrder) {
    if (Node* parent = getChildByName("mMoveBgNode")) {
        parent->addChild(block, zOrder);
    } else {
        addChild(block, 9);
    }
}

void HomeLayer::eraseLiveBlock(BlockSprite* block, int index) {
    if (index >= 0 && index < static_cast<int>(liveBlocks.size()) && liveBlocks[index] == block) {
        liveBlocks.erase(liveBlocks.begin() + index);
        return;
    }
    auto it = std::find(liveBlocks.begin(), liveBlocks.end(), block);
    if (it != liveBlocks.end()) liveBlocks.erase(it);
}

void HomeLayer::countProcessed() {
    ++processedCount_;
    addScoredLable();
}

engine::ParticleSystem* HomeLayer::startBurst(const std::string& file, Node* parent, int zOrder) {
    if (parent == nullptr) return nullptr;
    for (const engine::RefPtr<engine::ParticleSystem>& kept : bursts_) {
        if (kept->getFile() != file) continue;
        if (kept->getParent() == nullptr) {
            // Its block has gone: it moves to the new parent.
            kept->resetSystem();
            parent->addChild(kept.get(), zOrder);
            return kept.get();
        }
        if (kept->getParent() == parent && !kept->isActive() && kept->getParticleCount() == 0) {
            kept->resetSystem();
            return kept.get();
        }
    }
    engine::ParticleSystem* burst = engine::ParticleSystem::create(file);
    if (burst == nullptr) return nullptr;
    parent->addChild(burst, zOrder);
    bursts_.emplace_back(burst);
    return burst;
}

void HomeLayer::addNextBlock() {
    const int n = static_cast<int>(blockAttributes.size());
    if (static_cast<float>(nextBlockIndex) >= static_cast<float>(n)) return;
    const int i = nextBlockIndex;
    const BlockAttribute* row = blockAttributes[i];
    GameData* data = GameData::getInstance();

    const float code = row->getBlockNewLen();
    float other = row->getBlockOther();
    float size = code;
    bool typed = true;
    if (code == 5.0f) {
        size = 5.0f;
        typed = false;
    } else if (code == 3.0f) {
        other = std::max(other, 0.0f);
        size = other + 2.0f;
    } else if (code == 2.0f) {
        size = 0.5f;
    }

    const float noteTime = row->getBlockNewTime();
    const float speed = row->getBlockSpeed();
    const std::string& sound = row->getBlockSound();
    BlockSprite* block = BlockSprite::create();
    block->setBlockStrName(sound);
    if (size == 5.0f && !typed) block->setBlockOther(other);
    const bool visible = typed && !sound.empty();
    block->setVisible(visible);
    block->setPng(data->getCurSkinImage(size < 1.0f ? 2 : 1));
    block->setBlockSpeed(speed);

    // Distance above the line: 300 points per half beat (times the speed)
    // plus a fixed half step; the block covers it by the moment the clock
    // reads the note time plus the latency offset.
    double distance = 300.0 * (speed * (noteTime - mCurTime) / (30.0 / songBpm) + 0.5 * speed);
    const double timeLeft = static_cast<double>(noteTime) + data->getCheckTime() - mCurTime;
    if (timeLeft > 0.0) {
        block->velocity = static_cast<float>(distance / timeLeft);
    } else {
        // Already due when spawned: it starts on the line and falls at the
        // chart's pace (the distance shrinks by 10 x speed x BPM points a
        // second) rather than with an infinite or upward speed.
        distance = 0.0;
        block->velocity = 10.0f * speed * songBpm;
    }
    const Size win = winSize();
    const float x = row->getBlockPosX() * win.width;
    const float y = static_cast<float>(distance) + hitLineY;
    block->setPosition(x, y);
    liveBlocks.push_back(block);
    const int zOrder = n - i;
    ++nextBlockIndex;

    if (size > 1.0f && visible) {
        if (!lowMemory()) {
            if (engine::ParticleSystem* glow = startBurst(data->getCurSkinTx(3), block, 0)) {
                glow->setPosition(contentCentre(block));
                glow->setScale(1.4f);
            }
        }
        const Size headSize = block->getContentSize();
        const float h = 0.25f * headSize.height;
        const std::string bodyPicture = data->getCurSkinImage(4);
        if (other > 1.0f) {
            const float length = (other - 1.0f) * h;
            if (length > 0.0f) {
                if (engine::Scale9Sprite* stretch = createNineSlice(bodyPicture, 1.0f)) {
                    stretch->setContentSize(Size(stretch->getOriginalSize().width, length));
                    stretch->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
                    stretch->setPosition(contentCentre(block) + Vec2(0.0f, h));
                    stretch->setName("mBlockLongShow");
                    block->addChild(stretch, -1);
                }
            }
        }
        const std::string endPicture = data->getCurSkinImage(3);
        for (int k = 1; k < size + 2.0f; ++k) {
            const bool last = k + 1 >= size + 2.0f;
            const std::string& picture = last ? endPicture : bodyPicture;
            BlockSprite* segment = BlockSprite::create();
            segment->setBlockStrName(sound);
            segment->setBlockSpeed(speed);
            segment->setBlockIsLong(true);
            segment->setPng(picture);
            segment->velocity = block->velocity;
            segment->setOpacity(0);
            const Size segmentSize = segment->getContentSize();
            if (engine::Scale9Sprite* show = createNineSlice(picture, 1.0f)) {
                show->setContentSize(Size(segmentSize.width, other * segmentSize.height));
                show->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
                show->setPosition(contentCentre(segment));
                show->setName("mBlockLongShow");
                segment->addChild(show, -1);
            }
            segment->setPosition(x,
                                 y + other * h + (static_cast<float>(k) - 0.5f) * other * segmentSize.height);
            addBlockToScene(segment, zOrder);
            liveBlocks.push_back(segment);
        }
    }
    addBlockToScene(block, zOrder);
}

void HomeLayer::updateBlocks(float dt) {
    if (isGameEnded) return;
    mCurTime += dt;

    Node* crosshair = getChildByName("mCrosshair");
    for (int j = static_cast<int>(liveBlocks.size()) - 1; j >= 0; --j) {
        if (j >= static_cast<int>(liveBlocks.size())) continue;
        BlockSprite* block = liveBlocks[j];
        if (block == nullptr) continue;
        const float y = block->getPositionY();
        block->setPositionY(y - block->velocity * dt);
        if (crosshair == nullptr) continue;
        const float boxHeight = 20.0f * block->getBlockSpeed();
        if (y < crosshair->getPositionY() + 100.0f && block->isVisible() &&
            isCollsion(block, 120.0f, boxHeight, crosshair, 120.0f, boxHeight)) {
            engine::log("mCurTime = %f", mCurTime);
            onHit(block, crosshair, j);
        } else {
            onNoHit(block, crosshair, j, y);
        }
    }

    const int n = static_cast<int>(blockAttributes.size());
    if (nextBlockIndex < n &&
        blockAttributes[nextBlockIndex]->getBlockNewTime() < mCurTime + kSpawnLookAhead) {
        addNextBlock();
    }

    if (liveBlocks.empty() && !isGameEnded) {
        unschedule(kUpdateBlocksKey);
        isGameEnded = true;
        scheduleOnce([this](float t) { onGameOver(t); }, 1.0f, "onGameOver");
    }
}

void HomeLayer::onBlocksRemoveFromParent(BlockSprite* block) {
    if (block == nullptr) return;
    block->setOpacity(0);
    if (Node* show = block->getChildByName("mBlockLongShow")) show->setOpacity(0);
    // A long block's glow stops with it (its last sparks die out).
    for (Node* child : block->getChildren()) {
        if (auto* glow = dynamic_cast<engine::ParticleSystem*>(child)) glow->stopSystem();
    }
    block->runAction(engine::Sequence::create(
        engine::MoveBy::create(2.0f, Vec2(0.0f, -2.0f * block->velocity)), engine::RemoveSelf::create()));
}

void HomeLayer::onPlaySongMusic() {
    GameData* data = GameData::getInstance();
    const std::string file = ozk_formatText("%d.mp3", mp3Id_);
    if (data->isDownLoaDingSongString(file)) {
        audio()->playBackgroundMusic(engine::FileUtils::getInstance()->getWritablePath() + "mp3/" + file,
                                     false);
    } else {
        data->onShowSongMp3(mp3Id_);
    }
}

void HomeLayer::showSong(bool resume) {
    const float volume = GameData::getInstance()->getBgmVolume();
    if (!isMusicStarted) {
        isMusicStarted = true;
        onPlaySongMusic();
        audio()->setBackgroundMusicVolume(0.0f);
        return;
    }
    if (!audio()->isBackgroundMusicPlaying() && resume) {
        onPlaySongMusic();
    } else {
        audio()->resumeBackgroundMusic();
    }
    audio()->setMusicPosition(mCurTime);
    audio()->setBackgroundMusicVolume(volume);
}

// ---------------------------------------------------------------------------
// Aiming and judgement

void HomeLayer::addCrosshair(bool withEffect) {
    removeChildByName("mCrosshair");
    removeChildByName("game_fgxian");
    GameData* data = GameData::getInstance();
    std::string picture;
    if (const GunModel* gun = data->getGunByID(data->getCurGun())) {
        gunSoundFolder_ = gun->getGunMusicStr();
        picture = gun->getGunZhunxinPng();
    }
    if (picture.empty()) picture = "rhymblast2/nzuxin_1.png";

    engine::Sprite* line = ozk_CreateSprite("game/game_fgxian.png");
    line->setName("game_fgxian");
    addChild(line, 9);

    engine::Sprite* crosshair = ozk_CreateSprite(picture);
    crosshair->setName("mCrosshair");
    crosshair->setOpacity(0);
    addChild(crosshair, 10);
    showCrosshairArmature(crosshair, withEffect);
    crosshair->setPosition(perVec(0.5f, 0.4f));
    hitLineY = crosshair->getPositionY();
    if (Node* armature = crosshair->getChildByName("mCrosshairArmature")) {
        crosshairRestPos_ = armature->getPosition();
    }

    line->setPosition(crosshair->getPositionX(),
                      crosshair->getPositionY() - 0.5f * line->getContentSize().height + 10.0f);

    removeChildByName("mGun3D");
    shownGunId_ = data->getCurGun();
    if (engine::Model3D* model = data->addCurGun3D(shownGunId_)) {
        model->setName("mGun3D");
        addChild(model, 1);
    }
}

void HomeLayer::showCrosshairArmature(Node* crosshair, bool play) {
    if (crosshair == nullptr) return;
    if (play && !lowMemory()) {
        if (engine::ParticleSystem* burst = startBurst("rhymblast2/zx_tx_1.plist", crosshair, -1)) {
            burst->setPosition(contentCentre(crosshair));
        }
    }
    auto* armature = dynamic_cast<engine::Armature*>(crosshair->getChildByName("mCrosshairArmature"));
    if (armature == nullptr) {
        GameData* data = GameData::getInstance();
        std::string name;
        if (const GunModel* gun = data->getGunByID(data->getCurGun())) name = gun->getGunZxArmature();
        if (name.empty()) name = "zx_1_1";
        engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("rhymblast2/" + name + ".ExportJson");
        armature = engine::Armature::create(name);
        if (armature == nullptr) return;
        armature->setPosition(contentCentre(crosshair));
        armature->setName("mCrosshairArmature");
        crosshair->addChild(armature);
        crosshairRestPos_ = armature->getPosition();
        setTurn(armature);
    }
    if (play && armature->getAnimation()->hasMovement("Animation1"))
        armature->getAnimation()->play("Animation1");
}

void HomeLayer::setTurn(Node* node) {
    if (node == nullptr) return;
    wobble(node, crosshairRestPos_);
}

bool HomeLayer::isCollsion(Node* a, float aw, float ah, Node* b, float bw, float bh) const {
    if (a == nullptr || b == nullptr) return false;
    const Vec2 ca = boxCentre(a);
    const Vec2 cb = boxCentre(b);
    const engine::Rect boxA(ca.x - aw * 0.5f, ca.y - ah * 0.5f, aw, ah);
    const engine::Rect boxB(cb.x - bw * 0.5f, cb.y - bh * 0.5f, bw, bh);
    return boxA.intersectsRect(boxB);
}

void HomeLayer::onHit(BlockSprite* block, Node* crosshair, int index) {
    GameData* data = GameData::getInstance();
    const bool segment = block->getBlockIsLong();

    // 1. The grade, by how close the block passed the crosshair.
    if (!segment) {
        const float boxHeight = 20.0f * block->getBlockSpeed();
        if (isCollsion(block, 72.0f, boxHeight, crosshair, 72.0f, boxHeight)) {
            ++combo_;
            score_ += 2 * std::min(combo_, 20) + 8;
            ++perfectPlusCount_;
            onBlockArmature(kGradePerfectPlus);
        } else if (isCollsion(block, 96.0f, boxHeight, crosshair, 96.0f, boxHeight)) {
            ++combo_;
            score_ += 2 * std::min(combo_, 20) + 6;
            ++perfectCount_;
            onBlockArmature(kGradePerfect);
        } else {
            score_ += 5;
            ++greatCount_;
            combo_ = 0;
            onBlockArmature(kGradeGreat);
        }
    }

    // 2. Combo feedback.
    if (shakeStrength_ >= 1) shakeStrength_ = 0;
    if (combo_ >= 10) {
        shakeStrength_ = 5;
        comboGlow_ = true;
        addGreenLayer();
        if (combo_ >= 25) {
            shakeStrength_ = 10;
            showAniLine(getChildByName("game_fgxian"),
                        combo_ <= 49 ? "game/aniLine2.png" : "game/aniLine1.png", Vec2::ZERO);
            onBgAction();
        }
    }
    showParticleSystemQuad(combo_ >= 50);
    if (combo_ >= 10) FunctionLibrary::getInstance()->doShake(shakeStrength_);

    // 3. The shot.
    onGunArmature();
    showCrosshairArmature(crosshair, true);
    data->showAnimation3D(getChildByName("mGun3D"));

    // 4. Its sound.
    const std::string& key = block->getBlockStrName();
    if (key != "empty" && key != "c99") {
        if (!gunSoundFolder_.empty()) {
            data->playGunEffect((gunSoundFolder_ + key + ".mp3").c_str(), false);
        } else {
            data->playGunEffect("rhymblast2/Glock.mp3", false);
        }
    }

    // 5. The burst where the block was.
    if (engine::ParticleSystem* burst = startBurst(data->getCurSkinTx(1), this, 0)) {
        burst->setPosition(convertToNodeSpace(boxCentre(block)));
        burst->setScale(1.4f);
    }

    // 6, 7. Progress, and the block leaves.
    if (!segment) countProcessed();
    eraseLiveBlock(block, index);
    onBlocksRemoveFromParent(block);
}

void HomeLayer::onNoHit(BlockSprite* block, Node* crosshair, int index, float y) {
    const float lineY = crosshair->getPositionY();
    const bool segment = block->getBlockIsLong();

    if (!block->isVisible()) {
        // A cue: it acts once it has crossed the line.
        if (lineY > y) {
            if (block->getBlockOther() != -1.0f) addBg(static_cast<int>(block->getBlockOther()));
            countProcessed();
            eraseLiveBlock(block, index);
            onBlocksRemoveFromParent(block);
        }
        return;
    }

    if (y < -(winSize().height + block->getBlockHeight())) {
        if (!segment) countProcessed();
        eraseLiveBlock(block, index);
        onBlocksRemoveFromParent(block);
        return;
    }
    if (!(lineY > y)) return;  // still above the line

    // Crossed the line unhit.
    if (!segment) {
        onBlockArmature(kGradeMiss);
        if (!godMode_) {
            addRedLayer();
            setLife(-1);
            godMode_ = true;
            scheduleOnce([this](float t) { updateGodMode(t); }, 2.0f, "updateGodMode");
            if (lives_ >= 1) onGunAction();
        }
    }
    if (lives_ < 1) {
        // Out of hearts: play stops from the next frame on; the revive offer
        // follows. A second block crossing in the same frame only blinks.
        if (!isGameEnded) {
            GameData::getInstance()->playEffect("mp3/error.mp3");
            audio()->setEffectsVolume(0.5f);
            scheduleOnce([this](float t) { addGameReliveDialog(t); }, 1.0f, "addGameReliveDialog");
            isPaused = false;
            onStopGame(nullptr);
            isGameEnded = true;
        }
        block->runAction(engine::Blink::create(1.0f, 4));
        return;
    }
    if (!segment) countProcessed();
    eraseLiveBlock(block, index);
    onBlocksRemoveFromParent(block);
}

void HomeLayer::onTouchMovedHandler(engine::Touch* touch) {
    if (isPaused || touch == nullptr) return;
    Node* crosshair = getChildByName("mCrosshair");
    if (crosshair == nullptr) return;
    const Size win = winSize();
    const float dx = touch->getDelta().x;
    const float x = crosshair->getPositionX();
    float newX = x + dx * aimFactor_;
    if (x < 100.0f) {
        newX = 100.0f;
    } else if (x > win.width - 100.0f) {
        newX = win.width - 100.0f;
    }
    crosshair->setPositionX(newX);
    if (Node* gun = getChildByName("mGun3D")) {
        GameData* data = GameData::getInstance();
        const engine::Vec3 r = gun->getRotation3D();
        gun->setRotation3D(engine::Vec3(
            r.x, data->getCur3DRotationY() - data->getCur3DRotationYSc() * (newX - 0.5f * win.width), r.z));
    }
}

void HomeLayer::onGunArmature() {
    auto* model = dynamic_cast<engine::Model3D*>(getChildByName("mGun3D"));
    if (model == nullptr || !model->hasAttachPoint("kaihuodian2")) return;
    model->setForce2DQueue(true);
    Node* muzzle = model->getAttachNode("kaihuodian2");
    if (muzzle == nullptr) return;
    auto* fire = dynamic_cast<engine::Armature*>(muzzle->getChildByName("mFireArmature"));
    if (fire == nullptr) {
        engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("game/wf_huohua_1.ExportJson");
        fire = engine::Armature::create("wf_huohua_1");
        if (fire == nullptr) return;
        fire->setName("mFireArmature");
        muzzle->addChild(fire);
        const float scale = model->getScale();
        if (scale != 0.0f) fire->setScale(1.1f / scale);
        fire->setRotation3D(engine::Vec3(-90.0f, 0.0f, 0.0f));
    }
    if (fire->getAnimation()->hasMovement("Animation1")) fire->getAnimation()->play("Animation1", -1, 1.5f);
}

void HomeLayer::onGunAction() {
    Node* gun = getChildByName("mGun3D");
    if (gun == nullptr) return;
    gun->stopAllActions();
    gun->setOpacity(255);
    std::vector<engine::FiniteTimeAction*> steps;
    for (int opacity : {55, 200, 55, 200, 55, 200, 55, 255}) {
        steps.push_back(engine::FadeTo::create(0.25f, static_cast<uint8_t>(opacity)));
    }
    gun->runAction(engine::Sequence::create(steps));
}

// ---------------------------------------------------------------------------
// Displays

void HomeLayer::addNewScoredLable() {
    auto* label = dynamic_cast<engine::LabelBMFont*>(getChildByName("scoredLable"));
    if (label == nullptr) {
        const Size win = winSize();
        label = engine::LabelBMFont::create("0", "game/wffs_t_1.fnt");
        label->setPosition(win.width - 105.0f, win.height - 60.0f);
        label->setName("scoredLable");
        addChild(label, 30);
    }
    label->setString(ozk_formatText("%d", score_));
    if (combo_ >= 10) {
        label->stopAllActions();
        label->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.3f),
                                                  engine::ScaleTo::create(0.1f, 1.0f)));
    }
}

void HomeLayer::addScoredLable() {
    auto* bar = dynamic_cast<ozkUIProgressBar*>(getChildByName("scoredProgressBar"));
    if (bar == nullptr) {
        const Size win = winSize();
        bar = ozkUIProgressBar::create("game/wfcj1_sp_2.png", "game/wfcj1_sp_1.png");
        if (bar == nullptr) return;
        bar->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        bar->setPosition(0.5f * win.width, win.height - 60.0f);
        bar->setName("scoredProgressBar");
        addChild(bar, 30);
        bar->setPercentage(100.0f - progressSpan_);
        if (Node* fill = bar->getProgressTimer()) {
            engine::Sprite* marker = ozk_CreateSprite("home/wf_jdt_2.png");
            marker->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            marker->setPosition(perVec(0.0f, 0.5f, fill));
            marker->setVisible(false);
            marker->setName("fangSp");
            if (!lowMemory()) {
                if (engine::ParticleSystem* sparks = engine::ParticleSystem::create("home/wf_jdt_1.plist")) {
                    sparks->setPosition(contentCentre(marker));
                    marker->addChild(sparks, -1);
                }
            }
            fill->addChild(marker, 1);
        }
        for (int i = 1; i <= 3; ++i) {
            const std::string name = ozk_formatText("mStarSp%d", i);
            if (getChildByName(name) != nullptr) continue;
            engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("game/lj_xingxing_1.ExportJson");
            engine::Armature* star = engine::Armature::create("lj_xingxing_1");
            if (star == nullptr) continue;
            star->setPosition(bar->getPositionX() - 148.5f + 297.0f * static_cast<float>(i) / 3.0f,
                              bar->getPositionY());
            star->setVisible(false);
            star->setName(name);
            addChild(star, 30);
        }
        return;
    }

    const float span = progressSpan_;
    float percent = 100.0f - span;
    if (chartLength_ >= 1) {
        const float done = span * static_cast<float>(processedCount_) / static_cast<float>(chartLength_);
        int earned = 0;
        if (stars_ == 0 && done >= span / 3.0f) {
            earned = 1;
        } else if (stars_ == 1 && done >= 2.0f * span / 3.0f) {
            earned = 2;
        } else if (stars_ == 2 && done >= span) {
            earned = 3;
        }
        if (earned != 0) {
            stars_ = earned;
            if (auto* star =
                    dynamic_cast<engine::Armature*>(getChildByName(ozk_formatText("mStarSp%d", stars_)))) {
                star->setVisible(true);
                if (star->getAnimation()->hasMovement("Animation1")) star->getAnimation()->play("Animation1");
            }
        }
        percent = done + (100.0f - span);
    }
    percent = std::min(percent, span);
    bar->setPercentage(percent);
    if (Node* fill = bar->getProgressTimer()) {
        if (Node* marker = fill->getChildByName("fangSp")) {
            marker->setVisible(combo_ >= 10);
            marker->setPosition(perVec(percent / 100.0f, 0.5f, fill));
        }
    }
}

void HomeLayer::addBlockArmature(const std::string& file, const std::string& armatureName,
                                 const std::string& name) {
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(file);
    engine::Armature* armature = engine::Armature::create(armatureName);
    if (armature == nullptr) return;
    const Size win = winSize();
    armature->setName(name);
    armature->setPosition(0.5f * win.width, win.height - 300.0f);
    armature->setVisible(false);
    addChild(armature, 100);
}

void HomeLayer::onBlockArmature(int grade) {
    if (grade < kGradePerfect || grade > kGradePerfectPlus) return;
    if (grade == kGradeMiss) {
        combo_ = 0;
    } else {
        addNewScoredLable();
    }
    for (const char* name : kGradeNames) {
        if (Node* word = getChildByName(name)) word->setVisible(false);
    }
    if (auto* word = dynamic_cast<engine::Armature*>(getChildByName(kGradeNames[grade]))) {
        if (grade == kGradePerfectPlus && !lowMemory()) {
            if (engine::ParticleSystem* burst =
                    startBurst("game/lj_lz_Perfectjia_1.plist", this, word->getLocalZOrder())) {
                burst->setPosition(word->getPosition());
            }
        }
        if (word->getAnimation()->hasMovement("Animation1"))
            word->getAnimation()->play("Animation1", -1, 1.1f);
        word->setVisible(true);
    }
    onCoutShow();
}

void HomeLayer::onCoutShow() {
    GameData* data = GameData::getInstance();
    const int c = combo_;
    if (c == 10) {
        data->playEffect("mp3/10combo.mp3");
    } else if (c == 25) {
        data->playEffect("mp3/25combo.mp3");
    } else if (c == 50) {
        data->playEffect("mp3/50combo.mp3");
    } else if (c == 0 && comboGlow_) {
        comboGlow_ = false;
        data->playEffect("mp3/lost_combo.mp3");
    }

    const std::string text = ozk_formatText("X%d", c);
    const char* const labels[] = {"mCoutShow0", "mCoutShow10", "mCoutShow25"};
    for (const char* name : labels) {
        auto* label = dynamic_cast<engine::LabelBMFont*>(getChildByName(name));
        if (label == nullptr) continue;
        label->setString(text);
        label->stopAllActions();
        label->setOpacity(0);
        label->setScale(1.0f);
    }
    if (const char* shown = comboTier(c, labels, {1, 10, 25})) {
        if (Node* label = getChildByName(shown)) {
            label->runAction(
                engine::Spawn::create(engine::Sequence::create(engine::FadeIn::create(kComboStep),
                                                               engine::DelayTime::create(kComboStep)),
                                      engine::Sequence::create(engine::ScaleTo::create(kComboStep, 1.1f),
                                                               engine::ScaleTo::create(kComboStep, 1.0f))));
        }
    }

    const char* const backdrops[] = {"mCoutShowSp0", "mCoutShowSp10", "mCoutShowSp25"};
    for (const char* name : backdrops) {
        if (Node* backdrop = getChildByName(name)) {
            backdrop->stopAllActions();
            backdrop->setOpacity(0);
        }
    }
    if (const char* lit = comboTier(c, backdrops, {10, 25, 50})) {
        if (Node* backdrop = getChildByName(lit))
            backdrop->runAction(engine::FadeTo::create(kComboStep, 150));
    }
}

void HomeLayer::addLife(int count) {
    lives_ = std::min(std::max(count, 1), 5);
    const Size win = winSize();
    for (int i = 0; i < lives_; ++i) {
        engine::Sprite* heart = ozk_CreateSprite(kFullHeart);
        heart->setTag(300 + i);
        heart->setName(ozk_formatText("Life%d", i));
        heart->setScale(0.85f);
        const Size size = heart->getContentSize();
        heart->setPosition(win.width - 90.0f - 0.85f * size.width * static_cast<float>(i - 1),
                           win.height - size.height - 100.0f);
        addChild(heart, 30);
    }
}

void HomeLayer::setLife(int delta) {
    const int old = lives_;
    lives_ = old + delta;
    if (old < 1) {
        lives_ = std::min(lives_, 5);
        for (int i = 0; i < lives_; ++i) {
            if (Node* heart = getChildByName(ozk_formatText("Life%d", i))) {
                setPicture(heart, kFullHeart);
                heart->setVisible(true);
            }
        }
    } else {
        lives_ = std::max(lives_, 0);
        if (Node* heart = getChildByName(ozk_formatText("Life%d", lives_))) setPicture(heart, kEmptyHeart);
    }
}

void HomeLayer::updateGodMode(float /*dt*/) {
    godMode_ = false;
}

void HomeLayer::addRedLayer() {
    if (Node* red = getChildByName("Red")) {
        flash(red);
    } else {
        engine::Sprite* sprite = createWindowFlash("game/wf1_pic_8_3.png");
        sprite->setName("Red");
        addChild(sprite, 101);
    }

    const char* crack = lives_ == 1   ? "game/wf1_pic_7_3.png"
                        : lives_ == 2 ? "game/wf1_pic_7_2.png"
                                      : "game/wf1_pic_7_1.png";
    if (Node* cracked = getChildByName("Posui")) {
        setPicture(cracked, crack);
        if (Node* crosshair = getChildByName("mCrosshair")) {
            if (Node* armature = crosshair->getChildByName("mCrosshairArmature")) {
                const Size size = crosshair->getContentSize();
                cracked->setPosition(crosshair->getPosition() + armature->getPosition() -
                                     Vec2(size.width * 0.5f, size.height * 0.5f));
            }
        }
        cracked->stopAllActions();
        cracked->runAction(engine::Sequence::create(
            engine::FadeIn::create(0.3f), engine::DelayTime::create(0.1f), engine::FadeOut::create(0.3f)));
    } else {
        engine::Sprite* sprite = ozk_CreateSprite(crack);
        sprite->setPosition(winCentre());
        sprite->setOpacity(0);
        sprite->setName("Posui");
        addChild(sprite, 1);
    }
}

void HomeLayer::addGreenLayer() {
    if (Node* green = getChildByName("Greed")) {
        flash(green);
        return;
    }
    engine::Sprite* sprite = createWindowFlash("game/wf1_pic_8_1.png");
    sprite->setName("Greed");
    addChild(sprite, 101);
}

void HomeLayer::showAniLine(Node* node, const std::string& picture, const Vec2& offset) {
    if (node == nullptr) return;
    Node* sweep = node->getChildByName("aniLine");
    if (sweep == nullptr) {
        sweep = ozk_CreateSprite(picture);
        sweep->setName("aniLine");
        sweep->setPosition(perVec(0.5f, 1.0f, node) + offset + Vec2(0.0f, -5.0f));
        node->addChild(sweep, 9);
    }
    const float scaleX = winSize().width * (1.0f / 1024.0f);
    sweep->stopAllActions();
    sweep->setScale(scaleX, 1.0f);
    sweep->setOpacity(255);
    sweep->runAction(engine::Spawn::create(engine::ScaleTo::create(0.6667f, scaleX, 0.4f),
                                           engine::FadeOut::create(0.6667f)));
}

void HomeLayer::onBgAction() {
    if (Node* bg = getChildByName("mBg")) {
        bg->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.005f),
                                               engine::ScaleTo::create(0.1f, 1.0f)));
    }
    if (Node* line = getChildByName("game_fgxian")) {
        line->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.1f),
                                                 engine::ScaleTo::create(0.1f, 1.0f)));
    }
}

void HomeLayer::showParticleSystemQuad(bool show) {
    if (lowMemory()) return;
    const char* const names[] = {"ParticleSystemQuad1", "ParticleSystemQuad2"};
    const char* const files[] = {"game/Triangle01.plist", "game/Triangle02.plist"};
    for (int i = 0; i < 2; ++i) {
        Node* system = getChildByName(names[i]);
        if (system == nullptr) {
            system = engine::ParticleSystem::create(files[i]);
            if (system == nullptr) continue;
            system->setName(names[i]);
            system->setPosition(perVec(0.5f, 1.0f));
            addChild(system, 10);
        }
        system->setVisible(show);
    }
}

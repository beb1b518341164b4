/*
 * Runs one song of a rhythm shooter on a single layer: a ready page with gun and skin pickers, the
 * play loop, pausing, the revive offer and the hand-over at the end. A first tap reaches
 * onStartGame, which schedules updateBlocks; that advances mCurTime by the music, moves liveBlocks
 * down and passes them to onHit or onNoHit, which feed tally_, lives_ and the progress bar.
 * isReadyPage, isPaused and isGameEnded decide what a tap or a stop notification does, so the
 * order in which they change matters. Many displays are children found by name, built by their
 * first call and replayed by later ones.
 */
#include "Classes/game/HomeLayer.h"

#include <algorithm>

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

// One key starts and stops the play loop: onStartGame schedules under it, onStopGame and the end
// of updateBlocks unschedule it. A different key in one of these places would leave blocks moving
// through a pause.
const char* const kUpdateBlocksKey = "updateBlocks";
const char* const kFullHeart = "rhymblast2/yxy_ic_1_2.png";
const char* const kEmptyHeart = "rhymblast2/yxy_ic_1.png";
// Judgement armature names by grade (perfect, great, miss, perfect+).
const char* const kGradeNames[] = {"perfect", "great", "miss", "perfect+"};
// The combo labels and backdrops by tier.
const char* const kComboLabels[] = {"mCoutShow0", "mCoutShow10", "mCoutShow25"};
// Index i means the same tier here, in kComboLabels and in the tables of addJudgementDisplays.
// onCoutShow indexes with the tier PlayRules returns, 0 to 2, and takes a negative tier as "show
// none".
const char* const kComboBackdrops[] = {"mCoutShowSp0", "mCoutShowSp10", "mCoutShowSp25"};
// One step of the combo label and backdrop animations.
constexpr float kComboStep = 0.22727f;

Vec2 winCentre() {
    const Size win = ozk_WinSize();
    return Vec2(win.width * 0.5f, win.height * 0.5f);
}

bool lowMemory() {
    return DeviceManager::getInstance()->isLowMemoryDevice();
}

engine::AudioEngine* audio() {
    return engine::AudioEngine::getInstance();
}

// The music's rate against the frame clock as the last song learned it: it is
// the sound device's, so the next song's clock starts from it.
double& learnedMusicRate() {
    static double rate = 1.0;
    return rate;
}

// A nine-slice sprite of a frame or a picture file with `inset` on every side.
engine::Scale9Sprite* createNineSlice(const std::string& name, float inset) {
    engine::Scale9Sprite* sprite = ozk_CreateFrameOrFile<engine::Scale9Sprite>(name);
    if (sprite != nullptr) sprite->setInsets(inset, inset, inset, inset);
    return sprite;
}

// The middle of a node's content in world coordinates, as the hit test sees
// it: its origin's world position plus half its content size times its scale.
Vec2 boxCentre(const Node* node) {
    // The node's own scale is applied, not that of its parents, and rotation is not considered. A
    // 100 x 80 node at scale 0.5 has its centre 25 right of and 20 above its world origin.
    const Size size = node->getContentSize();
    return node->convertToWorldSpace(Vec2::ZERO) +
           Vec2(size.width * 0.5f * node->getScaleX(), size.height * 0.5f * node->getScaleY());
}

Vec2 contentCentre(const Node* node) {
    const Size size = node->getContentSize();
    return Vec2(size.width * 0.5f, size.height * 0.5f);
}

// Shows or hides the hearts ("Life0" ...).
void setHeartsVisible(engine::Node* layer, bool visible) {
    // Counts to kMaxLives and not to lives_, because lost hearts keep their sprites: at the revive
    // offer lives_ is 0, yet the empty hearts have to be hidden. A heart the song never had is
    // skipped.
    for (int i = 0; i < PlayRules::kMaxLives; ++i) {
        if (engine::Node* heart = layer->getChildByName(ozk_formatText("Life%d", i)))
            heart->setVisible(visible);
    }
}

// Closes the pause panel, which lives on the running scene.
void removePausePanel() {
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        scene->removeChildByName("mBgLayer");
}

// A screen flash: fade in, wait and fade out, 0.1 s each.
void flash(Node* node) {
    // Hits can come faster than the 0.3 s a flash takes, so a running one is stopped before the
    // next starts; otherwise two sequences would set the opacity at once.
    node->stopAllActions();
    node->runAction(engine::Sequence::create(engine::FadeIn::create(0.1f), engine::DelayTime::create(0.1f),
                                             engine::FadeOut::create(0.1f)));
}

// A sprite stretched over the whole window, centred, transparent.
engine::Sprite* createWindowFlash(const std::string& picture) {
    engine::Sprite* sprite = ozk_CreateSprite(picture);
    const Size win = ozk_WinSize();
    const Size size = sprite->getContentSize();
    // Scales the axes separately, so the picture is stretched to fit: 512 x 512 in a 1080 x 1920
    // window becomes 2.11 by 3.75. A picture with no size keeps its scale instead of dividing by
    // zero.
    if (size.width > 0.0f && size.height > 0.0f)
        sprite->setScale(win.width / size.width, win.height / size.height);
    sprite->setPosition(winCentre());
    sprite->setOpacity(0);
    return sprite;
}

// The crosshair armature's drift: a random step on each axis that keeps it
// near `rest`, for ever.
void wobble(Node* node, const Vec2& rest) {
    engine::Random* random = engine::Random::getInstance();
    auto draw = [random] {
        return static_cast<float>(random->real(-PlayRules::kWobbleStep, PlayRules::kWobbleStep));
    };
    const Vec2 at = node->getPosition();
    const float dx = PlayRules::wobbleStep(at.x, rest.x, draw);
    const float dy = PlayRules::wobbleStep(at.y, rest.y, draw);
    // The callback starts the next step instead of a repeating action, so that a new random step
    // is drawn from where the node then stands. `rest` is copied into the callback, which runs
    // long after this call has returned.
    node->runAction(
        engine::Sequence::create(engine::MoveBy::create(PlayRules::kWobbleSeconds, Vec2(dx, dy)),
                                 engine::CallFuncN::create([rest](Node* n) { wobble(n, rest); })));
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation and life on stage

HomeLayer::HomeLayer() : songClock_(learnedMusicRate()) {
    // The observer captures this, so the destructor has to remove it before the layer is gone.
    // Through it a "StopGame" notification pauses a running song without opening the pause panel.
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref*) { onStopGame(nullptr); }, "StopGame");
}

HomeLayer::~HomeLayer() {
    // The constructor of the next layer reads this value. A layer created while this one still
    // exists therefore starts from the rate known before this song.
    learnedMusicRate() = songClock_.rate();
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    unscheduleAllCallbacks();
}

HomeLayer* HomeLayer::create() {
    return engine::Factory::create<HomeLayer>();
}

bool HomeLayer::init() {
    return engine::Layer::init();
}

void HomeLayer::onEnter() {
    // onEnter can run again when the layer returns to the stage; the flag keeps the children from
    // being built twice. The view is built before the base call, so it is complete when the layer
    // enters.
    if (!viewBuilt_) {
        viewBuilt_ = true;
        initView();
    }
    engine::Layer::onEnter();
}

void HomeLayer::onExit() {
    // Stops the music here and not in the destructor, since the dialogs' RefPtrs can keep the
    // layer alive after it has left the stage.
    audio()->stopBackgroundMusic(true);
    engine::Layer::onExit();
}

std::array<int, 8> HomeLayer::getResults() const {
    // A bare array, so the position is the only label: processed blocks, chart length, stars,
    // diamonds, score, then the perfect+, perfect and great counts. Reordering it changes what a
    // reader gets without a compile error.
    return {processedCount_, chartLength_,       stars_,         diamonds_,
            tally_.score,    tally_.perfectPlus, tally_.perfect, tally_.great};
}

// ---------------------------------------------------------------------------
// Ready page

void HomeLayer::initView() {
    // The order matters. readRunFlags sets firstGame_, which decides what the back button, banner
    // and ready buttons show; readSong sets the chart id, the background group and the current
    // gun, which the steps after it use.
    GameData* data = GameData::getInstance();
    addBackdrop();
    readRunFlags();
    addBackButton();
    addTouchListener();
    const int hp = readSong();

    blockAttributes = data->getBlockAttributeMap(ozk_formatText("%d", chartId_));
    // addBg shows picture 1 and moves bgIndex_ on, so the first background cue in the song brings
    // the next picture.
    bgIndex_ = 1;
    addBg(0);

    addGunStand();
    addReadyButtons();
    addStarField();

    Node* moveBg = Node::create();
    moveBg->setName("mMoveBgNode");
    addChild(moveBg, 10);
    // Sets hitLineY, from which addNextBlock measures a block's height and on which addBg centres
    // its flash. It has to run before either is needed in play.
    addCrosshair(true);
    addGuide();
    addJudgementDisplays();

    // Needs blockAttributes for chartLength_, and has to come before addScoredLable, whose first
    // call reads progressSpan_. The 3 lives it sets are replaced by addLife with the song's own
    // number.
    onInitNumber();
    addScoredLable();
    addLife(hp);
    // These first calls to addRedLayer and addGreenLayer just create transparent sprites. Later
    // calls find them by name and flash them, so no picture has to be loaded in the middle of a
    // song.
    addRedLayer();
    addGreenLayer();
    // Starts the music at volume 0 on the ready page. The first tap then calls showSong again,
    // which moves it to the chart's time and turns the volume up.
    showSong(false);
    shakeStrength_ = 20;

    scheduleGunPanel();
}

void HomeLayer::addBackdrop() {
    if (engine::Scale9Sprite* black = ozk_CreateWindowMask(255)) {
        black->setName("mBlackBg");
        black->setGlobalZOrder(-1.0f);
        addChild(black, -100);
    }
    engine::Sprite* cover = ozk_CreateSprite("download/gqjz_bg_1.jpg");
    cover->setPosition(winCentre());
    addChild(cover, 10000);
    // The picture covers the layer while it is being shown for the first time, fades over 0.3 s
    // and then removes itself.
    cover->runAction(engine::Sequence::create(engine::FadeOut::create(0.3f), engine::RemoveSelf::create()));
}

void HomeLayer::readRunFlags() {
    GameData* data = GameData::getInstance();
    firstGame_ = data->getFirstGame();
    // Only a first game gets a free revive; addGameReliveDialog clears the flag after its first
    // offer, so a second offer in the same game is the video one.
    freeRevive_ = firstGame_;
    data->setIsReplayStart(false);
    // The replay and recommendation flags are read once and cleared, so they hold for this run
    // alone. IsReplayStart keeps the replay value for readers after the clearing.
    isReplay_ = data->getIsReplay();
    data->setIsReplay(false);
    data->setIsReplayStart(isReplay_);
    isRec_ = data->getIsRecplay();
    data->setIsRecplay(false);
    aimFactor_ = data->getMovePosSc(data->getSensitivityNum());
}

void HomeLayer::addBackButton() {
    MySprite* back = ozk_CreateMySprite(
        "game/wf1_bt_4_2.png", [this](MySprite* sender) { onZtCallback(sender); }, ClickEffectScale);
    if (back == nullptr) return;
    const Size win = ozk_WinSize();
    back->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
    back->setPosition(25.0f, win.height - 25.0f);
    back->setName("mBackBtn");
    back->setVisible(!firstGame_);
    addChild(back, 100);
}

void HomeLayer::addTouchListener() {
    // A tap starts or resumes the song, a drag aims.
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
}

int HomeLayer::readSong() {
    GameData* data = GameData::getInstance();
    // Defaults come first, so a song that can't be found still leaves usable fields: chart 0, 125
    // bpm, background group 2, no name, and 1 as the heart count.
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
    SongModel* song = data->getSongByID(data->getCurSong());
    data->setLastSong(data->getCurSong());
    data->setCurShiTingId(-1);
    if (song == nullptr) return 1;

    if (data->getChickenNum() == 2) specialGunSong_ = song->getSongIsChicken();
    const int gun = PlayRules::gunForSong(data->getChickenNum(), specialGunSong_, data->getCurGun());
    // The gun is settled here, before initView calls addCrosshair, because that takes the
    // crosshair picture, the sound folder and the 3D model from the current gun.
    if (gun != data->getCurGun()) data->setCurGun(gun);
    data->setCurRecStr(song->getSongRecStr());
    mp3Id_ = song->getSongMp3Id();
    chartId_ = song->getSongCsvId();
    songId_ = song->getSongId();
    songBpm = static_cast<float>(song->getSongBpm());
    rewardType_ = song->getSongRewardType();
    bgGroup_ = song->getSongBgNum();
    bgCount_ = song->getSongBgCount();
    songName_ = song->getSongName();
    track_firebase_event("enter_ingame", "SONG_NAME", songName_);
    addSongBanner(*song);
    return song->getSongHp();
}

void HomeLayer::addSongBanner(const SongModel& song) {
    engine::Sprite* banner = ozk_CreateSprite("home/kszb_bg_3.png");
    banner->setPosition(perVec(0.5f, 0.85f));
    banner->setName("songNameDi");
    banner->setVisible(!firstGame_);
    addChild(banner, 1);
    const Vec2 centre = contentCentre(banner);
    if (MultiLangLabelTTF* name = MultiLangLabelTTF::create(songName_, 64.0f, engine::Color3B::WHITE)) {
        name->setPosition(centre + Vec2(0.0f, -50.0f));
        const float width = name->getContentSize().width;
        // Long names are shrunk to fit 600 units: one 800 wide gets scale 0.75. Shorter names keep
        // their size.
        if (width > 600.0f) name->setScale(600.0f / width);
        banner->addChild(name);
    }
    engine::Sprite* tiles = ozk_CreateSprite("home/kszb_pic_1.png");
    tiles->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    tiles->setPosition(centre + Vec2(50.0f, -120.0f));
    banner->addChild(tiles);
    if (MySelfLabelTTF* best = MySelfLabelTTF::create(ozk_formatText("%d", song.getSongBestTiles()), 31.0f,
                                                      engine::Color3B::WHITE)) {
        best->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
        best->setPosition(centre + Vec2(50.0f + 65.0f, -120.0f));
        banner->addChild(best);
    }
}

void HomeLayer::addGunStand() {
    engine::Sprite* stand = ozk_CreateSprite("rhymblast2/gundi.png");
    stand->setAnchorPoint(Vec2::ANCHOR_BOTTOM_RIGHT);
    stand->setPosition(ozk_WinSize().width, 0.0f);
    stand->setName("mGunDi");
    stand->setGlobalZOrder(-1.0f);
    addChild(stand);
}

void HomeLayer::addReadyButtons() {
    const Size win = ozk_WinSize();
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
    // One marker serves both picker buttons. It stays transparent until openPickerPanel moves it
    // onto the pressed button, and DetermineDialog hides it again.
    selected->setOpacity(0);
    buttons->addChild(selected, 101);
    if (MySprite* setBtn = ozk_CreateMySprite(
            "rhymblast2/wf1_bt_5.png", [this](MySprite*) { openSensitivityDialog(); }, ClickEffectScale)) {
        setBtn->setAnchorPoint(Vec2::ANCHOR_TOP_RIGHT);
        setBtn->setPosition(win.width - 25.0f, win.height - 25.0f);
        setBtn->setName("mSetBtn");
        setBtn->setVisible(!firstGame_);
        buttons->addChild(setBtn, 101);
    }
}

void HomeLayer::openSensitivityDialog() {
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // The name on the scene is the guard against a second dialog when the button is tapped again.
    if (scene == nullptr || scene->getChildByName("mSensitivityLayer") != nullptr) return;
    SensitivityDialog* dialog = SensitivityDialog::create();
    if (dialog == nullptr) return;
    // The dialog lives on the scene and may outlive the layer; the new aim
    // factor is only a number, so no screen is touched.
    engine::RefPtr<HomeLayer> self(this);
    dialog->setFinishCallback([self](SensitivityDialog*) {
        GameData* gd = GameData::getInstance();
        self->aimFactor_ = gd->getMovePosSc(gd->getSensitivityNum());
    });
    dialog->setName("mSensitivityLayer");
    scene->addChild(dialog, 1100);
}

void HomeLayer::addStarField() {
    if (lowMemory()) return;
    if (engine::ParticleSystem* stars = engine::ParticleSystem::create("rhymblast2/wf_xing.plist")) {
        stars->setPosition(winCentre());
        addChild(stars);
    }
}

void HomeLayer::addJudgementDisplays() {
    addBlockArmature("game/lj_miss_1.ExportJson", "lj_miss_1", "miss");
    addBlockArmature("game/lj_good_1.ExportJson", "lj_good_1", "great");
    addBlockArmature("game/lj_Perfect_1.ExportJson", "lj_Perfect_1", "perfect");
    addBlockArmature("game/lj_Perfectjia_1.ExportJson", "lj_Perfectjia_1", "perfect+");
    const Size win = ozk_WinSize();
    const Vec2 comboPos(0.5f * win.width, win.height - 380.0f);
    const char* const comboTiers[] = {"0", "10", "25"};
    const char* const comboFonts[] = {"game/wffs_t_3.fnt", "game/wffs_t_2.fnt", "game/wffs_t_4.fnt"};
    for (int i = 0; i < 3; ++i) {
        engine::LabelBMFont* label = engine::LabelBMFont::create("", comboFonts[i]);
        label->setPosition(comboPos);
        label->setOpacity(0);
        label->setName(kComboLabels[i]);
        addChild(label, 100);
        engine::Sprite* backdrop = ozk_CreateSprite(std::string("game/CoutShow") + comboTiers[i] + ".png");
        backdrop->setPosition(comboPos);
        backdrop->setOpacity(0);
        backdrop->setName(kComboBackdrops[i]);
        addChild(backdrop, 99);
    }
}

void HomeLayer::scheduleGunPanel() {
    // The gun panel comes up by itself on every third ready page.
    GameData* data = GameData::getInstance();
    // The count grows with each ready page and goes back to 0 in addGunLayer. A set ShowGunLayer
    // flag opens the panel at once, but not in a first game, and is cleared so that it works a
    // single time. The 0.05 s delay lets initView finish before the panel is added.
    data->addCurGameNum();
    if (!firstGame_ && data->getShowGunLayer()) {
        scheduleOnce([this](float dt) { addGunLayer(dt); }, 0.05f, "addGunLayer");
        data->setShowGunLayer(false);
    } else if (data->getCurGameNum() >= PlayRules::kGunPanelEvery) {
        scheduleOnce([this](float dt) { addGunLayer(dt); }, 0.05f, "addGunLayer");
    }
}

void HomeLayer::onInitNumber() {
    mCurTime = PlayRules::kStartTime;
    nextBlockIndex = 0;
    tally_ = PlayRules::Tally();
    processedCount_ = 0;
    stars_ = 0;
    diamonds_ = 0;
    lives_ = 3;
    godMode_ = false;
    comboGlow_ = false;
    isGameEnded = false;
    isMusicStarted = false;
    progressSpan_ = PlayRules::kProgressSpan;
    chartLength_ = static_cast<int>(blockAttributes.size());
}

void HomeLayer::addGuide() {
    const Size win = ozk_WinSize();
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
    // The moves are relative and repeat for ever, so their dx values have to add up to 0; a rest
    // of 5 would push the hand 5 units further in each round.
    for (const PlayRules::Swipe& move : PlayRules::guideSwipe()) {
        swipe.push_back(engine::MoveBy::create(move.seconds, Vec2(move.dx, 0.0f)));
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
    const Size win = ozk_WinSize();
    // The picture is chosen before bgIndex_ moves on. Kind 0 shows the current picture and
    // advances; other kinds leave the index alone, so after a kind 1 mask the sequence carries on
    // where it was.
    const std::string picture = PlayRules::backgroundPicture(bgGroup_, bgIndex_);
    if (kind == 0) bgIndex_ = PlayRules::nextBackgroundIndex(bgIndex_, bgCount_);

    Node* old = getChildByName("mBg");
    // The first background appears without effects and returns here. That is also why initView may
    // call addBg before addCrosshair has set hitLineY.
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
    // Grows to 6 times the picture's size in 0.6 s while dimming to 76, then to 10 times in 0.4 s
    // while fading out. Together that is 1 s, the length of the crossfade below.
    flashSprite->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.6f, 6.0f), engine::FadeTo::create(0.6f, 76)),
        engine::Spawn::create(engine::ScaleTo::create(0.4f, 10.0f), engine::FadeOut::create(0.4f)),
        engine::RemoveSelf::create()));

    Node* bg = nullptr;
    // Kind 1 fades in a plain window mask instead of a picture. Should the mask not be created,
    // the picture takes its place.
    if (kind == 1) bg = ozk_CreateWindowMask(0);
    if (bg == nullptr) bg = ozk_CreateSprite(picture);
    bg->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
    bg->setPosition(perVec(0.5f, 0.0f));
    bg->setOpacity(0);
    // Drawn at the first background's depth (global z -1): over the black
    // backdrop, under the gun stand.
    bg->setGlobalZOrder(-1.0f);
    // The name passes to the new background at once, although the old one stays for another
    // second. onBgAction and the next addBg then find the incoming one.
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
    // Runs while the panel is open, so a newly picked gun shows straight away. Comparing with
    // shownGunId_ avoids rebuilding crosshair and model when the same gun is picked again.
    picker->setUserGunCallback([this](engine::Ref*) {
        if (GameData::getInstance()->getCurGun() != shownGunId_) addCrosshair(false);
    });
    picker->setCurGunHeight(-1.2f * ozk_WinSize().height);
    panel->addChild(picker);
    picker->addGunNode(true);
    addPanelCloseButton(panel);
    // Also reached when the player opens the panel with the button, so the count towards the next
    // automatic panel starts over from there.
    GameData::getInstance()->setCurGameNum(0);
}

void HomeLayer::addSkinLayer(float /*dt*/) {
    Node* panel = openPickerPanel("mSkinNodeDi", "mSkinBtn");
    if (panel == nullptr) return;
    SkinNodeDialog* picker = SkinNodeDialog::create();
    picker->setName("mSkinNode");
    picker->setUserSkinCallback([](engine::Ref*) {});
    picker->setCurSkinHeight(-1.2f * ozk_WinSize().height);
    panel->addChild(picker);
    picker->addSkinNode();
    addPanelCloseButton(panel);
}

Node* HomeLayer::openPickerPanel(const char* panelName, const char* buttonName) {
    // A panel that is already open gives nullptr, and the callers then add nothing. This covers a
    // second tap as well as the scheduled opening meeting one opened by hand.
    if (getChildByName(panelName) != nullptr) return nullptr;
    // Closes the other picker first, so gun and skin panels are not open together. It also hides
    // the marker, which is why the marker is placed after this call.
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
    panel->setContentSize(Size(ozk_WinSize().width, 0.0f));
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
    close->setPosition(0.0f, -0.2f * ozk_WinSize().height + 62.0f);
    close->setName("mCloseBtn");
    // The button has no size for the first 0.1 s and then jumps to full size. At z -1 it lies
    // below the picker added to the same panel.
    close->setScale(0.0f);
    close->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                              engine::CallFuncN::create([](Node* n) { n->setScale(1.0f); })));
    panel->addChild(close, -1);
}

void HomeLayer::closePanel(engine::Ref* /*sender*/) {
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    // Brings back the guide that openPickerPanel hid. DetermineDialog comes last because it
    // removes the panel, and with it the close button that sent this call.
    if (Node* guide = getChildByName("mGuideBg")) guide->setVisible(true);
    DetermineDialog();
}

void HomeLayer::DetermineDialog() {
    // Catches a gun changed while a panel was open, whichever way the panel goes away: by its
    // button, by the other picker, or by the tap that starts the song.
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
    // One tap serves both cases: it starts the song on the ready page and resumes it after a
    // pause. The ready page's nodes are hidden on each tap, which also hides the back button that
    // onJixuCallback shows again.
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
        // The start count is read before it is raised, so counts 0, 1 and 2 report the first,
        // second and third start. Later starts send just the general event.
        if (starts >= 0 && starts <= 2) track_firebase_event(rookie[starts], "SONG_NAME", songName_);
        track_firebase_event_list(
            "click_ingame_taptoplay", "SONG_NAME;is_replay;is_rec",
            songName_ + ";" + (isReplay_ ? "true" : "false") + ";" + (isRec_ ? "true" : "false"));
        data->addUserStartGameNum();
        audio()->setEffectsVolume(data->getGunMusicVolume());
        isReadyPage = false;
        isPaused = false;
        // Blocks are owned by their parents while liveBlocks holds plain pointers, so the sprites
        // are removed first and the list is cleared right after. No pointer to a removed block may
        // stay in it.
        for (BlockSprite* block : liveBlocks) block->removeFromParent();
        liveBlocks.clear();
        addNextBlock();
        // Runs one pass before the loop is scheduled. With an empty chart there is no live block,
        // so this pass already ends the run and schedules onGameOver; the check after it then
        // keeps loop and music from starting.
        updateBlocks(0.0f);
        if (isGameEnded) return;
        schedule([this](float dt) { updateBlocks(dt); }, kUpdateBlocksKey);
        showSong(true);
    } else if (isPaused) {
        // The way back into play after a stop notification, the pause panel or a revive. The chart
        // is not touched: blocks and mCurTime go on from where they stopped, and showSong moves
        // the music to that time.
        isPaused = false;
        schedule([this](float dt) { updateBlocks(dt); }, kUpdateBlocksKey);
        showSong(false);
    }
}

void HomeLayer::onStopGame(engine::Ref* /*sender*/) {
    if (!isVisible()) return;
    audio()->pauseBackgroundMusic();
    // Music is paused in any state of a visible layer, but the loop is stopped and isPaused set
    // only while the game is still on. Once isGameEnded is set, this call no longer changes the
    // state.
    if (!isGameEnded && !isPaused) {
        isPaused = true;
        unschedule(kUpdateBlocksKey);
    }
}

void HomeLayer::onZtCallback(engine::Ref* /*sender*/) {
    if (isGameEnded) return;
    GameData* data = GameData::getInstance();
    if (Node* back = getChildByName("mBackBtn")) back->setVisible(false);
    // The panel's title stands where the ready page's song banner is.
    if (Node* banner = getChildByName("songNameDi")) banner->setVisible(false);
    // Turned off before a panel is shown, here and in addGameReliveDialog; the next muzzle flash
    // in onGunArmature turns it on again.
    if (auto* gun = dynamic_cast<engine::Model3D*>(getChildByName("mGun3D"))) gun->setForce2DQueue(false);
    data->playEffect("mp3/btn.mp3");
    if (!isPaused) onStopGame(nullptr);

    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // The game is already paused by now. If the panel is open, a second one is not stacked on top
    // of it.
    if (scene == nullptr || scene->getChildByName("mBgLayer") != nullptr) return;
    addPausePanel(scene);
}

void HomeLayer::addPausePanel(engine::Scene* scene) {
    engine::Scale9Sprite* panel = create_9scale_mask(nullptr);
    if (panel == nullptr) return;
    panel->setName("mBgLayer");
    scene->addChild(panel, 1000);
    ozk_SwallowAllTouches(panel);

    // The panel lives on the scene and may outlive the layer: its buttons
    // keep the layer alive, and once the layer has left the stage they only
    // close the panel.
    engine::RefPtr<HomeLayer> self(this);
    // Wraps a member function as a button callback. The copied RefPtr goes into the returned
    // lambda, so the layer lives at least as long as the buttons do.
    auto onPanel = [self](void (HomeLayer::*action)(engine::Ref*)) {
        return [self, action](MySprite* sender) {
            if (self->isRunning()) {
                (self.get()->*action)(sender);
            } else {
                removePausePanel();
            }
        };
    };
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
    ozk_PopIn(title);
    ozk_PopIn(picture);

    if (MySprite* carryOn =
            ozk_CreateMySprite("game/zt_bt_1.png", onPanel(&HomeLayer::onJixuCallback), ClickEffectScale)) {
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
        ozk_PopIn(carryOn);
    }
    // A second continue button, lower down and smaller in text; both run onJixuCallback.
    if (MySprite* carryOn2 =
            ozk_CreateMySprite("fuhuo/fh_bt_1.png", onPanel(&HomeLayer::onJixuCallback), ClickEffectScale)) {
        carryOn2->setPosition(centre.x, 260.0f);
        if (MultiLangLabelTTF* text =
                MultiLangLabelTTF::create("carry_On", 40.0f, engine::Color3B(238, 255, 254))) {
            text->setPosition(contentCentre(carryOn2));
            carryOn2->addChild(text);
        }
        panel->addChild(carryOn2);
        ozk_PopIn(carryOn2);
    }
    if (MySprite* quit = ozk_CreateMySprite("rhymblast2/wf1_bt_4.png", onPanel(&HomeLayer::onBackCallback),
                                            ClickEffectScale)) {
        quit->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
        quit->setPosition(25.0f, size.height - 25.0f);
        quit->setName("mQuitBtn");
        panel->addChild(quit);
    }
}

void HomeLayer::onJixuCallback(engine::Ref* /*sender*/) {
    // Closes the panel but does not resume: isPaused stays true, and the song waits for the next
    // tap, which reaches onStartGame. Until then the back button is offered again, and the banner
    // only if the song has not started.
    if (Node* back = getChildByName("mBackBtn")) back->setVisible(true);
    if (Node* banner = getChildByName("songNameDi")) banner->setVisible(isReadyPage && !firstGame_);
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    removePausePanel();
}

void HomeLayer::onBackCallback(engine::Ref* /*sender*/) {
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    removePausePanel();
    onGameOver(0.0f);
}

void HomeLayer::onGameOver(float /*dt*/) {
    audio()->setEffectsVolume(0.5f);
    // Set before the advert is shown, so that taps no longer start or resume the song and a block
    // update still to come returns at once.
    isGameEnded = true;
    audio()->pauseBackgroundMusic();
    // The advert may close after the layer has left the stage: then there is
    // nothing to hand over.
    engine::RefPtr<HomeLayer> self(this);
    GameData::getInstance()->showInterstitialAd(
        [self]() {
            if (self->isRunning()) self->GameCallBack();
        },
        false, "GameOver");
}

void HomeLayer::GameCallBack() {
    // The end can be reached by quitting, by declining a revive or by clearing the chart; the flag
    // lets the results be handed over once.
    if (overGameDone_) return;
    overGameDone_ = true;
    const Size win = ozk_WinSize();
    setPosition(10.0f * win.width, win.height);
    setVisible(false);
    // The callback is moved out before the call, so the member is already empty if the callee sets
    // a new one or lets go of the layer. Nothing in the layer is used after the call.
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
    // Read from the bar, so it matches what the player sees; the cast below drops the fraction,
    // 57.8 becoming 57. A missing bar gives 0.
    float percent = 0.0f;
    if (auto* bar = dynamic_cast<ozkUIProgressBar*>(getChildByName("scoredProgressBar")))
        percent = bar->getPercentage();
    // One above the dialog's 1000, so the progress bar and its stars stay visible over it.
    // onReliveConfirmed puts them back to 30, the value they were added with.
    setProgressZOrder(1001);
    // The empty hearts would show through under the dialog's title.
    setHeartsVisible(this, false);
    dialog->setPercent(static_cast<int>(percent));
    dialog->initView(freeRevive_);
    freeRevive_ = false;
}

void HomeLayer::setProgressZOrder(int zOrder) {
    if (Node* bar = getChildByName("scoredProgressBar")) bar->setLocalZOrder(zOrder);
    for (int i = 1; i <= 3; ++i) {
        if (Node* star = getChildByName(ozk_formatText("mStarSp%d", i))) star->setLocalZOrder(zOrder);
    }
}

void HomeLayer::onReliveConfirmed(engine::Ref* /*sender*/) {
    setProgressZOrder(30);
    audio()->setEffectsVolume(GameData::getInstance()->getGunMusicVolume());
    // isPaused is still true from onNoHit, so this does not start the blocks. It lets the next tap
    // through, and onStartGame then takes its paused branch.
    isGameEnded = false;
    setHeartsVisible(this, true);
    // lives_ is 0 here, so setLife takes its refill branch and paints Life0 full, while the other
    // hearts come back empty.
    setLife(1);
    Node* crosshair = getChildByName("mCrosshair");
    const float lineY = crosshair != nullptr ? crosshair->getPositionY() : hitLineY;
    const float top = ozk_WinSize().height;
    // Goes backwards because blocks are erased on the way: erasing index j shifts only those
    // already visited.
    for (int j = static_cast<int>(liveBlocks.size()) - 1; j >= 0; --j) {
        BlockSprite* block = liveBlocks[j];
        if (block == nullptr) continue;
        // Blocks below the line would cost the new heart at once, so they go. That includes the
        // one that took the last heart, which onNoHit left in the list. Heads are counted as
        // processed here, since they won't pass through retireBlock.
        if (block->getPositionY() < lineY) {
            if (!block->getBlockIsLong()) countProcessed();
            liveBlocks.erase(liveBlocks.begin() + j);
            block->removeFromParent();
        } else if (block->getPositionY() < top && crosshair != nullptr) {
            // Blocks on screen are lined up with the crosshair, so the player's first shots after
            // the revive hit without aiming. Those above the window keep their places.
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
    // The index is a hint from the caller's loop and is used only if it still points at this
    // block; otherwise the block is searched for. A block no longer in the list is ignored.
    if (index >= 0 && index < static_cast<int>(liveBlocks.size()) && liveBlocks[index] == block) {
        liveBlocks.erase(liveBlocks.begin() + index);
        return;
    }
    auto it = std::find(liveBlocks.begin(), liveBlocks.end(), block);
    if (it != liveBlocks.end()) liveBlocks.erase(it);
}

void HomeLayer::retireBlock(BlockSprite* block, int index, bool counts) {
    // The block leaves liveBlocks at once, so it can't be hit or missed again, but its sprite
    // stays on stage until the fade in onBlocksRemoveFromParent ends.
    if (counts) countProcessed();
    eraseLiveBlock(block, index);
    onBlocksRemoveFromParent(block);
}

void HomeLayer::countProcessed() {
    ++processedCount_;
    addScoredLable();
}

engine::ParticleSystem* HomeLayer::startBurst(const std::string& file, Node* parent, int zOrder) {
    if (parent == nullptr) return nullptr;
    // Particle systems are kept by RefPtr and used again, because creating one for each shot would
    // mean loading it each time. The list grows to the largest number needed at the same time.
    for (const engine::RefPtr<engine::ParticleSystem>& kept : bursts_) {
        if (kept->getFile() != file) continue;
        if (kept->getParent() == nullptr) {
            // Its block has gone: it moves to the new parent.
            kept->resetSystem();
            parent->addChild(kept.get(), zOrder);
            return kept.get();
        }
        // Under the same parent a burst is taken again only when it has stopped and its last
        // particle is gone; restarting it earlier would cut off sparks still flying. Two quick
        // hits thus use two systems.
        if (kept->getParent() == parent && !kept->isActive() && kept->getParticleCount() == 0) {
            kept->resetSystem();
            return kept.get();
        }
    }
    engine::ParticleSystem* burst = engine::ParticleSystem::create(file);
    if (burst == nullptr) return nullptr;
    parent->addChild(burst, zOrder);
    bursts_.push_back(engine::RefPtr<engine::ParticleSystem>(burst));
    return burst;
}

void HomeLayer::addNextBlock() {
    const int n = static_cast<int>(blockAttributes.size());
    if (static_cast<float>(nextBlockIndex) >= static_cast<float>(n)) return;
    const int i = nextBlockIndex;
    const BlockAttribute* row = blockAttributes[i];
    GameData* data = GameData::getInstance();

    const PlayRules::BlockShape shape = PlayRules::blockShape(row->getBlockNewLen(), row->getBlockOther());
    const float speed = row->getBlockSpeed();
    const std::string& sound = row->getBlockSound();
    BlockSprite* block = BlockSprite::create();
    block->setBlockStrName(sound);
    if (PlayRules::carriesOther(shape)) block->setBlockOther(shape.other);
    const bool visible = PlayRules::isShown(shape, sound);
    block->setVisible(visible);
    block->setPng(data->getCurSkinImage(PlayRules::isSmallBlock(shape.size) ? 2 : 1));
    block->setBlockSpeed(speed);

    // The distance counts upwards from hitLineY. A flight with distance 600 and velocity 300
    // starts 600 units above the line and gets there after 2 s of song time, as updateBlocks moves
    // it by velocity times step.
    const PlayRules::Flight flight =
        PlayRules::blockFlight(row->getBlockNewTime(), speed, mCurTime, songBpm, data->getCheckTime());
    block->velocity = flight.velocity;
    block->setPosition(row->getBlockPosX() * ozk_WinSize().width,
                       static_cast<float>(flight.distance) + hitLineY);
    liveBlocks.push_back(block);
    // Earlier rows are drawn in front: in a chart of 200, row 0 gets z 200 and row 199 gets z 1.
    const int zOrder = n - i;
    ++nextBlockIndex;

    // The tail copies the head's position, sound, speed and velocity, so these have to be set
    // before this call.
    if (PlayRules::isLongBlock(shape.size) && visible) addLongBlockTail(block, shape, zOrder);
    addBlockToScene(block, zOrder);
}

void HomeLayer::addLongBlockTail(BlockSprite* head, const PlayRules::BlockShape& shape, int zOrder) {
    GameData* data = GameData::getInstance();
    if (!lowMemory()) {
        if (engine::ParticleSystem* glow = startBurst(data->getCurSkinTx(3), head, 0)) {
            glow->setPosition(contentCentre(head));
            glow->setScale(1.4f);
        }
    }
    const float other = shape.other;
    const float h = 0.25f * head->getContentSize().height;
    const std::string bodyPicture = data->getCurSkinImage(4);
    if (other > 1.0f) {
        // Fills the gap between the head and the first segment, from h to other * h above the
        // head's centre. With a head 100 high and other = 2, h is 25 and the piece reaches from 25
        // to 50. At other = 1 there is no gap and no piece.
        const float length = (other - 1.0f) * h;
        if (length > 0.0f) {
            if (engine::Scale9Sprite* stretch = createNineSlice(bodyPicture, 1.0f)) {
                stretch->setContentSize(Size(stretch->getOriginalSize().width, length));
                stretch->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
                stretch->setPosition(contentCentre(head) + Vec2(0.0f, h));
                stretch->setName("mBlockLongShow");
                head->addChild(stretch, -1);
            }
        }
    }
    // The segments form one unbroken column above the head.
    const std::string endPicture = data->getCurSkinImage(3);
    const Vec2 at = head->getPosition();
    const int segments = PlayRules::segmentCount(shape.size);
    for (int k = 1; k <= segments; ++k) {
        const std::string& picture = PlayRules::isLastSegment(k, shape.size) ? endPicture : bodyPicture;
        BlockSprite* segment = BlockSprite::create();
        segment->setBlockStrName(head->getBlockStrName());
        segment->setBlockSpeed(head->getBlockSpeed());
        segment->setBlockIsLong(true);
        segment->setPng(picture);
        segment->velocity = head->velocity;
        // The segment's own picture is hidden and serves for size and hit test; what is seen is
        // the nine-slice child, stretched to `other` times its height. onBlocksRemoveFromParent
        // therefore has to hide both.
        segment->setOpacity(0);
        const Size segmentSize = segment->getContentSize();
        if (engine::Scale9Sprite* show = createNineSlice(picture, 1.0f)) {
            show->setContentSize(Size(segmentSize.width, other * segmentSize.height));
            show->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            show->setPosition(contentCentre(segment));
            show->setName("mBlockLongShow");
            segment->addChild(show, -1);
        }
        // Continuing with h = 25, other = 2 and segments 40 high: each is drawn 80 high, so
        // segment 1 has its centre at 50 + 40 = 90 and covers 50 to 130, and segment 2 has its
        // centre at 170 and covers 130 to 210. They touch without overlap.
        segment->setPosition(at.x,
                             at.y + other * h + (static_cast<float>(k) - 0.5f) * other * segmentSize.height);
        addBlockToScene(segment, zOrder);
        // Segments are live blocks of their own: they can be hit and they fire the gun, but
        // getBlockIsLong keeps them from being graded, counted as progress or costing a heart.
        liveBlocks.push_back(segment);
    }
}

void HomeLayer::updateBlocks(float dt) {
    if (isGameEnded) return;
    // The clock moves by the frame's time, drawn toward where the music was
    // at the frame's moment; the blocks move with the clock.
    const engine::MusicState music = audio()->getMusicState();
    const float step = static_cast<float>(songClock_.advance(
        mCurTime, dt,
        {music.playing && !music.paused, music.position - music.sinceFrame, music.positionStep}));
    mCurTime += step;

    Node* crosshair = getChildByName("mCrosshair");
    // Backwards, because onHit and onNoHit erase blocks during the walk; erasing j leaves the
    // smaller indexes valid. The check inside the loop covers the list shrinking by more than one.
    for (int j = static_cast<int>(liveBlocks.size()) - 1; j >= 0; --j) {
        if (j >= static_cast<int>(liveBlocks.size())) continue;
        BlockSprite* block = liveBlocks[j];
        if (block == nullptr) continue;
        // Keeps the height from before this frame's move. The hit test below uses the moved block,
        // while onNoHit judges the crossing by the old height, so a block stepping over the line
        // gets its hit test before it can be a miss.
        const float y = block->getPositionY();
        block->setPositionY(y - block->velocity * step);
        if (crosshair == nullptr) continue;
        // The cheap height check comes first and spares blocks far above the line the box test.
        // Invisible cue blocks can't be shot; they go to onNoHit.
        if (y < crosshair->getPositionY() + PlayRules::kHitReach && block->isVisible() &&
            PlayRules::isInHitWindow(boxCentre(block), boxCentre(crosshair), block->getBlockSpeed())) {
            engine::log("mCurTime = %f", mCurTime);
            onHit(block, crosshair, j);
        } else {
            onNoHit(block, crosshair, j, y);
        }
    }

    const int n = static_cast<int>(blockAttributes.size());
    // At most one row is spawned per frame; if two are due together, the second follows in the
    // next frame. Spawning after the walk means a new block is not moved or tested in the frame it
    // appears.
    if (nextBlockIndex < n &&
        PlayRules::isDueForSpawn(blockAttributes[nextBlockIndex]->getBlockNewTime(), mCurTime)) {
        addNextBlock();
    }

    // Runs after the spawn, so a row that has just come in keeps the song going. isGameEnded is
    // set right away, which stops taps and updates during the delay before onGameOver.
    if (liveBlocks.empty() && !isGameEnded) {
        unschedule(kUpdateBlocksKey);
        isGameEnded = true;
        scheduleOnce([this](float t) { onGameOver(t); }, PlayRules::kGameOverDelay, "onGameOver");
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
    // The hidden sprite drifts down and then removes itself. A glow attached to it loses its
    // parent at that point, which makes it free for startBurst to hand to another block.
    block->runAction(engine::Sequence::create(
        engine::MoveBy::create(PlayRules::kFadeAwaySeconds, Vec2(0.0f, -2.0f * block->velocity)),
        engine::RemoveSelf::create()));
}

void HomeLayer::onPlaySongMusic() {
    GameData* data = GameData::getInstance();
    const std::string file = ozk_formatText("%d.mp3", mp3Id_);
    // The file is played from the writable path if GameData reports it there; otherwise GameData
    // is asked for the song by its id.
    if (data->isDownLoaDingSongString(file)) {
        audio()->playBackgroundMusic(engine::FileUtils::getInstance()->getWritablePath() + "mp3/" + file,
                                     false);
    } else {
        data->onShowSongMp3(mp3Id_);
    }
}

void HomeLayer::showSong(bool resume) {
    const float volume = GameData::getInstance()->getBgmVolume();
    // The first call, from the ready page, starts the song silently and returns. It does not seek
    // or resync the clock, as the chart is not running yet.
    if (!isMusicStarted) {
        isMusicStarted = true;
        onPlaySongMusic();
        audio()->setBackgroundMusicVolume(0.0f);
        return;
    }
    // On the first tap the silent music may already have run out or not have started, so it is
    // played again. After a pause, `resume` is false and the paused music goes on.
    if (!audio()->isBackgroundMusicPlaying() && resume) {
        onPlaySongMusic();
    } else {
        audio()->resumeBackgroundMusic();
    }
    // The chart's time leads: the music is moved to mCurTime and the clock is then told of that
    // position. Without the resync it would go on comparing with the position from before the
    // seek.
    audio()->setMusicPosition(mCurTime);
    songClock_.resync(mCurTime);
    audio()->setBackgroundMusicVolume(volume);
}

// ---------------------------------------------------------------------------
// Aiming and judgement

void HomeLayer::addCrosshair(bool withEffect) {
    // Also used to change guns, so the old crosshair and line go first. Two children of one name
    // would make the lookups by name ambiguous.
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
    // Remembers which gun the model on stage belongs to. The picker code compares it with the
    // current gun to decide whether a rebuild is needed.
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
    // Built on the first call for a crosshair; later calls, one per hit, just play its animation.
    // The wobble is thus started once and not stacked with each shot.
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
        // The rest position has to be stored before setTurn, which hands it to wobble as the point
        // to stay near.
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
    return PlayRules::boxesOverlap(boxCentre(a), aw, ah, boxCentre(b), bw, bh);
}

void HomeLayer::onHit(BlockSprite* block, Node* crosshair, int index) {
    GameData* data = GameData::getInstance();
    const bool segment = block->getBlockIsLong();

    // 1. The grade, by how close the block passed the crosshair.
    if (!segment) {
        const PlayRules::Grade grade =
            PlayRules::gradeHit(boxCentre(block), boxCentre(crosshair), block->getBlockSpeed());
        // The tally is updated before onBlockArmature, which shows the score and combo from it.
        // For a miss, onBlockArmature updates the tally itself, so onNoHit must not.
        tally_ = PlayRules::afterGrade(tally_, grade);
        onBlockArmature(grade);
    }

    // 2. Combo feedback.
    const int combo = tally_.combo;
    shakeStrength_ = PlayRules::shakeStrength(combo);
    if (combo >= PlayRules::kComboGlow) {
        // Set after onBlockArmature, so on the hit that reaches kComboGlow onCoutShow still saw
        // the old value. It stays set until onCoutShow finds a combo of 0, which marks the end of
        // a glowing streak.
        comboGlow_ = true;
        addGreenLayer();
    }
    if (combo >= PlayRules::kComboSweep) {
        showAniLine(getChildByName("game_fgxian"), PlayRules::sweepPicture(combo), Vec2::ZERO);
        onBgAction();
    }
    // Called on each hit with the present state, so the side effects are switched off by the first
    // hit after a combo has dropped below kComboBlaze, not by the miss itself.
    showParticleSystemQuad(combo >= PlayRules::kComboBlaze);
    if (combo >= PlayRules::kComboGlow) FunctionLibrary::getInstance()->doShake(shakeStrength_);

    // 3. The shot.
    onGunArmature();
    showCrosshairArmature(crosshair, true);
    data->showAnimation3D(getChildByName("mGun3D"));

    // 4. Its sound.
    const std::string& key = block->getBlockStrName();
    // Two keys are silent. For others the folder, key and ".mp3" are joined as they are, so the
    // folder string has to bring its own separator; without a folder a fixed shot sound is played.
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
    retireBlock(block, index, !segment);
}

void HomeLayer::onNoHit(BlockSprite* block, Node* crosshair, int index, float y) {
    const bool crossed = PlayRules::hasCrossedLine(y, crosshair->getPositionY());
    const bool segment = block->getBlockIsLong();

    if (!block->isVisible()) {
        // A cue: it acts once it has crossed the line.
        if (crossed) {
            // The cue's value is the kind passed to addBg: 0 for the next picture, 1 for the plain
            // mask. With -1 the background stays as it is. Cues count as processed, since they are
            // rows of the chart.
            if (block->getBlockOther() != -1.0f) addBg(static_cast<int>(block->getBlockOther()));
            retireBlock(block, index, true);
        }
        return;
    }

    // Tested before the crossing, so a visible block that is already off the screen leaves without
    // a miss and without costing a heart.
    if (PlayRules::isBelowScreen(y, ozk_WinSize().height, block->getBlockHeight())) {
        retireBlock(block, index, !segment);
        return;
    }
    if (!crossed) return;  // still above the line

    // Crossed the line unhit.
    if (!segment) {
        onBlockArmature(PlayRules::kGradeMiss);
        // For kGodModeSeconds after a lost heart, further misses still show the word and go into
        // the tally but take no heart. Several blocks crossing close together thus cost one.
        if (!godMode_) {
            // Comes before setLife, so the crack picture is chosen by the hearts held before this
            // loss: with 3 hearts the first miss asks for picture 3, not 2.
            addRedLayer();
            setLife(-1);
            godMode_ = true;
            scheduleOnce([this](float t) { updateGodMode(t); }, PlayRules::kGodModeSeconds, "updateGodMode");
            if (lives_ >= 1) onGunAction();
        }
    }
    if (lives_ < 1) {
        // Out of hearts: play stops from the next frame on; the revive offer
        // follows. A second block crossing in the same frame only blinks.
        if (!isGameEnded) {
            GameData::getInstance()->playEffect("mp3/error.mp3");
            audio()->setEffectsVolume(0.5f);
            scheduleOnce([this](float t) { addGameReliveDialog(t); }, PlayRules::kReviveOfferDelay,
                         "addGameReliveDialog");
            // The order of these three lines matters. onStopGame stops the loop only while
            // isPaused and isGameEnded are both false, so isPaused is cleared first and
            // isGameEnded set last. isPaused is left true, which is what makes the tap after a
            // revive resume the song.
            isPaused = false;
            onStopGame(nullptr);
            isGameEnded = true;
        }
        // The block stays in liveBlocks and blinks in place. Confirming a revive removes it, as it
        // lies below the line.
        block->runAction(engine::Blink::create(1.0f, 4));
        return;
    }
    retireBlock(block, index, !segment);
}

void HomeLayer::onTouchMovedHandler(engine::Touch* touch) {
    // The paused check keeps the crosshair still while a panel or the revive offer is up, also for
    // a finger that was already down.
    if (isPaused || touch == nullptr) return;
    Node* crosshair = getChildByName("mCrosshair");
    if (crosshair == nullptr) return;
    const Size win = ozk_WinSize();
    const float newX =
        PlayRules::aimedX(crosshair->getPositionX(), touch->getDelta().x, aimFactor_, win.width);
    // Aiming uses the finger's movement, not its place, so the crosshair doesn't jump to where the
    // screen is touched. The height never changes here, which keeps hitLineY valid.
    crosshair->setPositionX(newX);
    if (Node* gun = getChildByName("mGun3D")) {
        GameData* data = GameData::getInstance();
        const engine::Vec3 r = gun->getRotation3D();
        gun->setRotation3D(engine::Vec3(
            r.x,
            PlayRules::gunRotationY(data->getCur3DRotationY(), data->getCur3DRotationYSc(), newX, win.width),
            r.z));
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
        // Undoes the model's scale, so the flame is the same size on differently scaled guns: at
        // scale 5.5 it gets 0.2, which makes 1.1 on screen. Scale 0 is left out to avoid the
        // division.
        if (scale != 0.0f) fire->setScale(1.1f / scale);
        fire->setRotation3D(engine::Vec3(-90.0f, 0.0f, 0.0f));
    }
    if (fire->getAnimation()->hasMovement("Animation1")) fire->getAnimation()->play("Animation1", -1, 1.5f);
}

void HomeLayer::onGunAction() {
    Node* gun = getChildByName("mGun3D");
    if (gun == nullptr) return;
    // A blink cut short could have left the gun dim, so the opacity is reset before the new one.
    // The eight fades take 2 s and end at 255.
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
        const Size win = ozk_WinSize();
        label = engine::LabelBMFont::create("0", "game/wffs_t_1.fnt");
        label->setPosition(win.width - 105.0f, win.height - 60.0f);
        label->setName("scoredLable");
        addChild(label, 30);
    }
    label->setString(ozk_formatText("%d", tally_.score));
    if (tally_.combo >= PlayRules::kComboGlow) {
        label->stopAllActions();
        label->runAction(ozk_PulseAction(1.3f, 0.1f, 0.1f));
    }
}

void HomeLayer::addScoredLable() {
    auto* bar = dynamic_cast<ozkUIProgressBar*>(getChildByName("scoredProgressBar"));
    if (bar == nullptr) {
        const Size win = ozk_WinSize();
        bar = ozkUIProgressBar::create("game/wfcj1_sp_2.png", "game/wfcj1_sp_1.png");
        if (bar == nullptr) return;
        bar->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        bar->setPosition(0.5f * win.width, win.height - 60.0f);
        bar->setName("scoredProgressBar");
        addChild(bar, 30);
        // The first call, from initView, builds bar, marker and hidden stars and returns; counting
        // starts with later calls. The bar starts at 100 - progressSpan_, so the part already
        // filled is not earned.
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
            // The stars stand at thirds of a 297 wide bar: 49.5 left of its centre, 49.5 right of
            // it, and 148.5 right at the end.
            star->setPosition(bar->getPositionX() - 148.5f + 297.0f * static_cast<float>(i) / 3.0f,
                              bar->getPositionY());
            star->setVisible(false);
            star->setName(name);
            addChild(star, 30);
        }
        return;
    }

    const PlayRules::Progress progress =
        PlayRules::progressAfter(processedCount_, chartLength_, stars_, progressSpan_);
    // stars_ goes into progressAfter and is updated here, so a star already earned is not played
    // again by the next block.
    if (progress.starEarned) {
        stars_ = progress.stars;
        if (auto* star =
                dynamic_cast<engine::Armature*>(getChildByName(ozk_formatText("mStarSp%d", stars_)))) {
            star->setVisible(true);
            if (star->getAnimation()->hasMovement("Animation1")) star->getAnimation()->play("Animation1");
        }
    }
    bar->setPercentage(progress.percent);
    if (Node* fill = bar->getProgressTimer()) {
        if (Node* marker = fill->getChildByName("fangSp")) {
            marker->setVisible(tally_.combo >= PlayRules::kComboGlow);
            marker->setPosition(perVec(progress.percent / 100.0f, 0.5f, fill));
        }
    }
}

void HomeLayer::addBlockArmature(const std::string& file, const std::string& armatureName,
                                 const std::string& name) {
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(file);
    engine::Armature* armature = engine::Armature::create(armatureName);
    if (armature == nullptr) return;
    const Size win = ozk_WinSize();
    armature->setName(name);
    armature->setPosition(0.5f * win.width, win.height - 300.0f);
    armature->setVisible(false);
    addChild(armature, 100);
}

void HomeLayer::onBlockArmature(int grade) {
    // Keeps the lookup in kGradeNames within the array.
    if (grade < PlayRules::kGradePerfect || grade > PlayRules::kGradePerfectPlus) return;
    if (grade == PlayRules::kGradeMiss) {
        tally_ = PlayRules::afterGrade(tally_, PlayRules::kGradeMiss);
    } else {
        addNewScoredLable();
    }
    // The words share one place and have no fade-out of their own, so the previous one is hidden
    // before the next is shown.
    for (const char* name : kGradeNames) {
        if (Node* word = getChildByName(name)) word->setVisible(false);
    }
    if (auto* word = dynamic_cast<engine::Armature*>(getChildByName(kGradeNames[grade]))) {
        if (grade == PlayRules::kGradePerfectPlus && !lowMemory()) {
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
    const int c = tally_.combo;
    // comboGlow_ is handed in and cleared after use, so the sound for a lost streak depends on the
    // glow having been reached and is not repeated by the next miss.
    if (const char* sound = PlayRules::comboSound(c, comboGlow_)) {
        if (c == 0) comboGlow_ = false;
        GameData::getInstance()->playEffect(sound);
    }

    const std::string text = ozk_formatText("X%d", c);
    for (const char* name : kComboLabels) {
        auto* label = dynamic_cast<engine::LabelBMFont*>(getChildByName(name));
        if (label == nullptr) continue;
        // Labels are reset whether shown or not: the tier may have changed since the last call,
        // and a stopped pulse would leave a label at some size between 1 and 1.1.
        label->setString(text);
        label->stopAllActions();
        label->setOpacity(0);
        label->setScale(1.0f);
    }
    const int labelTier = PlayRules::comboLabelTier(c);
    if (Node* label = labelTier >= 0 ? getChildByName(kComboLabels[labelTier]) : nullptr) {
        label->runAction(
            engine::Spawn::create(engine::Sequence::create(engine::FadeIn::create(kComboStep),
                                                           engine::DelayTime::create(kComboStep)),
                                  ozk_PulseAction(1.1f, kComboStep, kComboStep)));
    }

    for (const char* name : kComboBackdrops) {
        if (Node* backdrop = getChildByName(name)) {
            backdrop->stopAllActions();
            backdrop->setOpacity(0);
        }
    }
    const int backdropTier = PlayRules::comboBackdropTier(c);
    if (Node* backdrop = backdropTier >= 0 ? getChildByName(kComboBackdrops[backdropTier]) : nullptr)
        backdrop->runAction(engine::FadeTo::create(kComboStep, 150));
}

void HomeLayer::addLife(int count) {
    lives_ = PlayRules::startingLives(count);
    const Size win = ozk_WinSize();
    for (int i = 0; i < lives_; ++i) {
        engine::Sprite* heart = ozk_CreateSprite(kFullHeart);
        heart->setTag(300 + i);
        heart->setName(ozk_formatText("Life%d", i));
        heart->setScale(0.85f);
        const Size size = heart->getContentSize();
        // Life0 is the rightmost heart. With hearts 100 wide they stand 5, 90 and 175 from the
        // right edge for i = 0, 1 and 2. As setLife empties the highest number first, hearts run
        // out from left to right.
        heart->setPosition(win.width - 90.0f - 0.85f * size.width * static_cast<float>(i - 1),
                           win.height - size.height - 100.0f);
        addChild(heart, 30);
    }
}

void HomeLayer::setLife(int delta) {
    const int old = lives_;
    lives_ = PlayRules::livesAfter(old, delta);
    // From 0 hearts this is a revive, which fills Life0 up to the new count. Otherwise it is a
    // loss of one, and the new count is the index of the lost heart: 3 to 2 empties Life2.
    if (old < 1) {
        for (int i = 0; i < lives_; ++i) {
            if (Node* heart = getChildByName(ozk_formatText("Life%d", i))) {
                ozk_SetPicture(heart, kFullHeart);
                heart->setVisible(true);
            }
        }
    } else {
        if (Node* heart = getChildByName(ozk_formatText("Life%d", lives_)))
            ozk_SetPicture(heart, kEmptyHeart);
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

    const char* crack = PlayRules::crackPicture(lives_);
    if (Node* cracked = getChildByName("Posui")) {
        ozk_SetPicture(cracked, crack);
        if (Node* crosshair = getChildByName("mCrosshair")) {
            if (Node* armature = crosshair->getChildByName("mCrosshairArmature")) {
                const Size size = crosshair->getContentSize();
                // The armature's position is relative to the crosshair's lower left corner, so
                // half the size is taken off. A 200 x 200 crosshair at (540, 700) with its
                // armature at (103, 98) puts the crack at (543, 698), following the wobble.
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
    // Fits a picture 1024 wide to the window: 1.055 for a window of 1080. The sweep keeps this
    // width while its height shrinks to 0.4 and it fades out.
    const float scaleX = ozk_WinSize().width * (1.0f / 1024.0f);
    sweep->stopAllActions();
    sweep->setScale(scaleX, 1.0f);
    sweep->setOpacity(255);
    sweep->runAction(engine::Spawn::create(engine::ScaleTo::create(0.6667f, scaleX, 0.4f),
                                           engine::FadeOut::create(0.6667f)));
}

void HomeLayer::onBgAction() {
    // Running actions are not stopped here, since that would also cut off the 1 s fade-in addBg
    // gives a new background and leave it half transparent.
    if (Node* bg = getChildByName("mBg")) {
        bg->runAction(ozk_PulseAction(1.005f, 0.1f, 0.1f));
    }
    if (Node* line = getChildByName("game_fgxian")) {
        line->runAction(ozk_PulseAction(1.1f, 0.1f, 0.1f));
    }
}

void HomeLayer::showParticleSystemQuad(bool show) {
    if (lowMemory()) return;
    const char* const names[] = {"ParticleSystemQuad1", "ParticleSystemQuad2"};
    const char* const files[] = {"game/Triangle01.plist", "game/Triangle02.plist"};
    for (int i = 0; i < 2; ++i) {
        Node* system = getChildByName(names[i]);
        // The systems are made on the first hit, even if they are to be hidden, and from then on
        // just shown or hidden.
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

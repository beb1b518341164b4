/*
 * Builds a modal reward panel from code and routes its two buttons to callbacks. initView lays a
 * touch-taking mask, adds the panel "mDi", fills it with either the gun or the gift, and puts the
 * buttons on last. Both tap handlers test and clear active_, so the first tap decides the outcome.
 * The model is turned by a timer and by dragging; both end in turnModel, which finds the model by
 * the node names given while building. openNewGun shows the order of calls: create, add to the
 * scene, initView, set the callback, pop in.
 */
#include "Classes/menus/GetGunDialog.h"

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "Classes/menus/DialogParts.h"
#include "Classes/menus/DownLoadLayer.h"
#include "Classes/menus/ShowcaseTouchArea.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Armature.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/Model3D.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"

namespace {

// 204 of 255, so the scene stays visible at one fifth of its brightness behind a black mask.
constexpr uint8_t kMaskOpacity = 204;
const engine::Color3B kTitleColor(161, 185, 245);
const engine::Color3B kGiftNameColor(251, 236, 255);
const engine::Color3B kRewardLabelColor(238, 255, 254);
constexpr const char* kRotateKey = "GetGunDialog.updateSprite3DRotate";
constexpr float kTouchAreaHeight = 350.0f;
constexpr float kMainButtonY = 260.0f;  // above the bottom of the window

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

}  // namespace

GetGunDialog::~GetGunDialog() = default;

GetGunDialog* GetGunDialog::create() {
    return engine::Factory::create<GetGunDialog>();
}

// The child name doubles as the guard against a second dialog, so a dialog added under another
// name would not be noticed here.
GetGunDialog* GetGunDialog::openNewGun(int gunId, const std::function<void()>& play) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildByName(kName) != nullptr) return nullptr;
    GetGunDialog* dialog = create();
    if (dialog == nullptr) return nullptr;
    scene->addChild(dialog, kZOrder, kName);
    dialog->initView(gunId, kKindNewGun, GameData::kDefaultSongId);
    // Runs from onFinishCallback, which holds a reference to the dialog and calls a copy of this
    // closure, so removing the dialog here is harmless to the steps after it. The song is made
    // current before startSong, so `play` finds it already chosen, and the dialog is gone before a
    // download screen can appear.
    dialog->setFinishCallback([play](engine::Ref* sender) {
        GameData* data = GameData::getInstance();
        const SongModel* next = data->getNextSongByIDFree(data->getCurSong());
        const int songId = next != nullptr ? next->getSongId() : kFallbackSongId;
        data->setCurSong(songId);
        if (auto* shown = dynamic_cast<engine::Node*>(sender)) shown->removeFromParent();
        startSong(songId, play);
    });
    ozk_PopIn(dialog->getChildByName("mDi"));
    GameData::getInstance()->playEffect("mp3/tanchuang.mp3");
    return dialog;
}

// Calls `play` at once when the song is unknown, no scene is running or the files are already
// present. Otherwise `play` is copied into the download layer's finish callback and runs when that
// layer reports.
void GetGunDialog::startSong(int songId, const std::function<void()>& play) {
    GameData* data = GameData::getInstance();
    const SongModel* song = data->getSongByID(songId);
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (song == nullptr || scene == nullptr || !data->IsNeedDownLoad(songId)) {
        if (play) play();
        return;
    }
    DownLoadLayer* download = DownLoadLayer::create();
    if (download == nullptr) return;
    // Two different ids go to the download: the file name is built from the song's mp3 id (12
    // gives "12.mp3"), while setSongID gets the catalog id.
    download->setSongStr(ozk_formatText("%d.mp3", song->getSongMp3Id()));
    download->setSongID(songId);
    download->setFinishCallback([play](DownLoadLayer*) {
        if (play) play();
    });
    scene->addChild(download, DownLoadLayer::kZOrder);
}

bool GetGunDialog::init() {
    if (!Node::init()) return false;
    setContentSize(engine::Director::getInstance()->getWinSize());
    return true;
}

void GetGunDialog::onEnter() {
    Node::onEnter();
}

// The timer's closure holds a bare `this`, so it is dropped before the node leaves the scene.
void GetGunDialog::onExit() {
    unscheduleAllCallbacks();
    Node::onExit();
}

// Meant to run once for a dialog, since it adds children and a listener without removing earlier
// ones. Kinds 0 and 2 build the same gun panel and differ in the title; kind 1 takes another
// picture and the gift content.
void GetGunDialog::initView(int id, int kind, int songId) {
    // Full-screen mask that takes every touch while the dialog shows.
    if (engine::Scale9Sprite* mask = create_9scale_mask(this)) {
        mask->setOpacity(kMaskOpacity);
        engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        // A touch is claimed, and so swallowed, while the dialog and its parents are visible.
        // After onFinishCallback hides the dialog this returns false and touches reach the screen
        // below, even if the dialog is still in the tree.
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            return ozk_IsVisibleUpToRoot(this);
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, mask);
    }

    engine::Sprite* panel =
        ozk_CreateSprite(kind == kKindGift ? "ChooseGun/yd_bg_1.png" : "ChooseGun/qxhd_bg_1.png");
    panel->setPosition(perVec(0.5f, 0.55f));
    addChild(panel, 1, "mDi");

    // Title above the panel, the ornament 70 left of its left end.
    const char* titleKey = kind == kKindNewGun ? "new_gun" : "get_freegun";
    if (MultiLangLabelTTF* title = MultiLangLabelTTF::create(titleKey, 43.0f, kTitleColor)) {
        title->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        // The shift of 35 is half of the 70 the ornament needs on the left, so title and ornament
        // together stay centred. With the panel centre at 300 and a title 200 wide, the title
        // spans 235 to 435, the ornament starts at 165, and 165 to 435 is centred on 300.
        title->setPosition(perVec(0.5f, 1.0f, panel) + engine::Vec2(35.0f, 70.0f));
        panel->addChild(title, 2, "mTitle");
        engine::Sprite* ornament = ozk_CreateSprite("ChooseGun/jswq_pic_1.png");
        ornament->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
        ornament->setPosition(title->getPositionX() - title->getContentSize().width * 0.5f - 70.0f,
                              title->getPositionY());
        panel->addChild(ornament, 2, "mTitleIcon");
    }

    if (kind == kKindGift) {
        addGiftContent(panel, id, songId);
    } else {
        panel->setOpacity(0);  // its children stay visible
        addGunContent(panel, id);
    }
    addButtons(panel);
}

// For an unknown gun it stops before adding anything: the panel keeps its title and buttons, and
// no rotation timer starts.
void GetGunDialog::addGunContent(engine::Node* panel, int gunId) {
    GameData* data = GameData::getInstance();
    GunModel* gun = data->getGunByID(gunId);
    if (gun == nullptr) return;

    // Its origin is the middle of the panel, so the offsets below are measured from there.
    // turnModel looks this node up by name.
    engine::Node* content = engine::Node::create();
    content->setPosition(perVec(0.5f, 0.5f, panel));
    panel->addChild(content, 3, "mCurGunNode");

    engine::Sprite* plate = ozk_CreateSprite("ChooseGun/qxhd_bg_3.png");
    plate->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    plate->setPosition(-255.0f, -310.0f);
    content->addChild(plate, 1, "mGunNamePlate");
    if (MySelfLabelTTF* name = MySelfLabelTTF::create(gun->getGunName(), 32.0f, engine::Color3B::WHITE)) {
        name->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
        name->setPosition(85.0f, plate->getContentSize().height * 0.5f);
        plate->addChild(name, 1, "mGunName");
    }

    // The file must be loaded before Armature::create, which looks "hd_1" up among the loaded
    // armature data.
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("ChooseGun/hd_1.ExportJson");
    if (engine::Armature* pedestal = engine::Armature::create("hd_1")) {
        pedestal->setPosition(0.0f, -200.0f);
        content->addChild(pedestal, 1, "mCurGunArmature");
        if (pedestal->getAnimation()->hasMovement("Animation1")) {
            pedestal->getAnimation()->play("Animation1", 1, 2.5f);
        }
    }

    engine::Model3D* model = data->addCurGun3DTop(gunId);
    if (model != nullptr) {
        // Global order overrides the order in the tree; the particles below get 1002 so that they
        // draw over the model.
        model->setGlobalZOrder(1001.0f);
        content->addChild(model, 2, "mCurGunTop");
    }

    if (engine::ParticleSystem* particles = engine::ParticleSystem::create("ChooseGun/hd_tx_1.plist")) {
        particles->setGlobalZOrder(1002.0f);
        content->addChild(particles, 3, "mCurGunParticle");
    }

    // Cleared before the timer starts, because updateSprite3DRotate does nothing while it is true.
    dragging_ = false;
    schedule([this](float dt) { updateSprite3DRotate(dt); }, kRotateKey);

    // A transparent strip across the window around the model: dragging it
    // turns the model. The dialog is hidden or gone once it is not active,
    // so the strip takes no touch then.
    const ShowcaseTouchArea::Handlers handlers = ShowcaseTouchArea::spinning(
        dragging_, kDragDegreesPerPoint, [this](float degrees) { turnModel(degrees); });
    if (engine::Node* area = ShowcaseTouchArea::createBelow(
            model != nullptr ? model->getPosition() : engine::Vec2::ZERO, kTouchAreaHeight, handlers)) {
        content->addChild(area, 4);
    }
}

// Building the panel is what grants the gift: skin and song are unlocked and stored here, not on a
// button tap, so closing the dialog does not lose them. The two are handled apart, so an unknown
// skin id still leaves the song granted and shown, and the reverse.
void GetGunDialog::addGiftContent(engine::Node* panel, int skinId, int songId) {
    GameData* data = GameData::getInstance();
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    const engine::Vec2 centre = perVec(0.5f, 0.5f, panel);

    if (SkinModel* skin = data->getSkinByID(skinId)) {
        // The loaded model and the stored flag are changed together so that they agree; skin 3 is
        // stored under "SkinType3".
        skin->setSkinType(0);
        store->setBoolForKey(ozk_formatText("SkinType%d", skinId), true);
        if (MySelfLabelTTF* name = MySelfLabelTTF::create(skin->getSkinName(), 26.0f, kGiftNameColor)) {
            name->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
            name->setPosition(centre + engine::Vec2(145.0f, 160.0f));
            panel->addChild(name, 2, "mSkinName");
        }
        // The skin's image name serves as a format string, filled in with the number 1.
        engine::Sprite* picture = ozk_CreateSprite(ozk_formatText(skin->getSkinImage(), 1));
        picture->setPosition(centre + engine::Vec2(145.0f, -15.0f));
        panel->addChild(picture, 2, "mSkinIcon");
    }

    if (SongModel* song = data->getSongByID(songId)) {
        store->setBoolForKey(ozk_formatText("NewSongUnlock%d", songId), true);
        // Counted as an unlock only when the song was still locked.
        if (song->getSongIsGet() != 0) {
            song->setSongIsGet(0);
            data->setSongUnlockNum();
        }
        if (MySelfLabelTTF* name = MySelfLabelTTF::create(song->getSongName(), 26.0f, kGiftNameColor)) {
            name->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
            name->setPosition(centre + engine::Vec2(-145.0f, 160.0f));
            panel->addChild(name, 2, "mSongName");
        }
        engine::Sprite* picture = ozk_CreateSprite(ozk_formatText("song/%d.png", song->getSongIcon()));
        picture->setPosition(centre + engine::Vec2(-145.0f, -15.0f));
        panel->addChild(picture, 2, "mSongIcon");
    }
}

void GetGunDialog::addButtons(engine::Node* panel) {
    const engine::Size& panelSize = panel->getContentSize();

    // Main button, 260 above the bottom of the window, centred on the panel.
    if (MySprite* main = DialogParts::addCaptionedButton(
            panel, 5, "mRewardBtn", "ChooseGun/jswq_bt_3.png",
            [this](MySprite* sender) { onFinishCallback(sender); }, ClickEffectNone,
            {"m_reward", 40.0f, kRewardLabelColor, "mRewardLabel"})) {
        // The button is a child of the panel but its height is fixed to the window, so the panel
        // must already have its position. For a panel 600 tall, anchored at its middle at y 704,
        // the bottom is at 404 and the button's local y is 260 - 404 = -144, below the panel's
        // edge.
        const float panelBottom = panel->getPositionY() - panelSize.height * panel->getAnchorPoint().y;
        main->setPosition(panelSize.width * 0.5f, kMainButtonY - panelBottom);
        GameData::getInstance()->addJianTouAnimation(main);
    }

    DialogParts::addCloseButton(panel, 5, [this](MySprite* sender) { onQuitCallback(sender); });
}

// active_ is cleared before the callback, so a tap arriving while it runs is ignored. The dialog
// is just hidden; without a finish callback it stays in the scene, invisible.
void GetGunDialog::onFinishCallback(engine::Ref* /*sender*/) {
    if (!active_) return;
    active_ = false;
    engine::RefPtr<GetGunDialog> keep(this);
    setVisible(false);
    if (finishCallback_) {
        // A copy is called because the callback may set a new finish callback, which would destroy
        // the function while it runs.
        Callback callback = finishCallback_;
        callback(this);
    }
}

void GetGunDialog::onQuitCallback(engine::Ref* /*sender*/) {
    if (!active_) return;
    // Keeps the dialog alive up to the last line even when the quit callback has already removed
    // it from its parent.
    engine::RefPtr<GetGunDialog> keep(this);
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    active_ = false;
    if (quitCallback_) {
        Callback callback = quitCallback_;
        callback(this);
    }
    removeFromParent();
}

void GetGunDialog::updateSprite3DRotate(float dt) {
    if (dragging_) return;
    // Scaling by dt keeps the speed the same at any frame rate: at 60 frames a second each call
    // turns the model half a degree.
    turnModel(kTurnDegreesPerSecond * dt);
}

// The nodes are looked up on each call, and the gift panel or a gun without a model passes null
// on.
void GetGunDialog::turnModel(float degrees) {
    engine::Node* panel = getChildByName("mDi");
    engine::Node* content = panel != nullptr ? panel->getChildByName("mCurGunNode") : nullptr;
    ozk_TurnAboutVertical(content != nullptr ? content->getChildByName("mCurGunTop") : nullptr, degrees);
}

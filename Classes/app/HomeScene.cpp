/*
 * Switches one scene between the song, shop and settings tabs, the play layer and the game-over
 * screen. Screens are looked up by child name rather than kept in members, so those names and
 * curTab_ are the shared state, and a screen is either reused or removed before a new one takes
 * its name. A tab tap goes through pressTab and an advert to its handler. The screens report back
 * through callbacks that find the scene again with hostOf, which is how play, results and song
 * list follow one another.
 */
#include "Classes/app/HomeScene.h"

#include <array>

#include "Classes/data/GameData.h"
#include "Classes/game/HomeLayer.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/menus/GunNodeDialog.h"
#include "Classes/menus/SettingLayer.h"
#include "Classes/menus/ShopLayerDialog.h"
#include "Classes/menus/SongLayer.h"
#include "Classes/results/GameOver.h"
#include "Classes/results/TopBarLayer.h"
#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"

namespace {

const char* const kButtonSound = "mp3/btn.mp3";
const char* const kBarPicture = "home/sy_bg_6.png";
const char* const kButtonPicture = "home/sy_bt_13.png";

// Per tab: button name, icon when active, icon when inactive.
struct TabLook {
    const char* button;
    const char* icon;
    const char* dimIcon;
};
// Indexed by the tab constants, and onBtnVisible compares the index with curTab_, so the order
// here must match their values.
const std::array<TabLook, 3> kTabs = {{
    {HomeScene::kSongBtnName, "home/sy_bt_8.png", "home/sy_bt_8_2.png"},
    {HomeScene::kShopBtnName, "home/sy_bt_9.png", "home/sy_bt_9_2.png"},
    {HomeScene::kSetBtnName, "home/sy_bt_10.png", "home/sy_bt_10_2.png"},
}};

constexpr float kTopBarMargin = 7.0f;

// The home scene a child hangs under, or null once the child has left it.
// The callbacks the scene gives its screens capture the screen, not the
// scene: the screen holds the callback (a scene pointer there would form a
// cycle or dangle), and a screen may call back after it has left the scene,
// from an advert's late answer; such a call then finds no host and does
// nothing.
HomeScene* hostOf(const engine::Node* child) {
    // Looks at the direct parent only, so the callbacks work for screens added straight to the
    // scene. For a detached child the parent is null, and dynamic_cast passes that null through.
    return child != nullptr ? dynamic_cast<HomeScene*>(child->getParent()) : nullptr;
}

}  // namespace

HomeScene* HomeScene::create() {
    return engine::Factory::create<HomeScene>();
}

bool HomeScene::init() {
    if (!CSceneEx::init()) return false;
    initView();
    return true;
}

void HomeScene::onEnter() {
    CSceneEx::onEnter();
}

void HomeScene::onExit() {
    // Timed callbacks are dropped before the base class takes the listeners down and leaves the
    // stage.
    unscheduleAllCallbacks();
    CSceneEx::onExit();
}

// ---------------------------------------------------------------------------
// Construction

void HomeScene::initView() {
    curTab_ = kTabSong;
    const engine::Size win = ozk_WinSize();

    // The bar and the tab buttons share this one node, so addHomeLayer and addSongLayer can hide
    // or show them together.
    engine::Node* btnNode = engine::Node::create();
    addChild(btnNode, kBtnNodeZOrder, kBtnNodeName);

    engine::Sprite* bar = ozk_CreateSprite(kBarPicture);
    bar->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    bar->setPosition(win.width / 2, 0.0f);
    btnNode->addChild(bar, 100);

    // The buttons' taps run through their own listeners, which go with them.
    auto makeButton = [this, btnNode](const TabLook& tab, const char* placement, void (HomeScene::*onTab)()) {
        // The lambda keeps placement as a bare pointer, so the string must live as long as the
        // button; the literals passed below do.
        MySprite* button = ozk_CreateMySprite(
            kButtonPicture, [this, placement, onTab](MySprite*) { pressTab(placement, onTab); },
            MySprite::ClickEffectScale);
        // The cast gives both return statements the same type, which the lambda's deduced return
        // type requires.
        if (button == nullptr) return static_cast<MySprite*>(nullptr);
        button->setName(tab.button);
        engine::Sprite* icon = ozk_CreateSprite(tab.icon);
        icon->setPosition(perVec(0.5f, 0.5f, button));
        // The icon is named so that onBtnVisible can find it and swap its picture.
        button->addChild(icon, 1, kIconName);
        btnNode->addChild(button, 100);
        return button;
    };
    MySprite* song = makeButton(kTabs[kTabSong], "Song", &HomeScene::onSongBtn);
    MySprite* shop = makeButton(kTabs[kTabShop], "Shop", &HomeScene::onShopBtn);
    MySprite* set = makeButton(kTabs[kTabSetting], "Set", &HomeScene::onSetBtn);
    // Shop is centred and the other two buttons touch its sides. With a 720 wide window and a 240
    // wide shop button, Song ends at x = 240 and Set begins at x = 480. Without a shop button the
    // two meet in the middle.
    const float halfShop = shop != nullptr ? shop->getContentSize().width / 2 : 0.0f;
    if (shop != nullptr) {
        shop->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
        shop->setPosition(win.width / 2, 0.0f);
    }
    if (song != nullptr) {
        song->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_RIGHT);
        song->setPosition(win.width / 2 - halfShop, 0.0f);
    }
    if (set != nullptr) {
        set->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
        set->setPosition(win.width / 2 + halfShop, 0.0f);
    }

    GameData* data = GameData::getInstance();
    if (data->getFirstGame()) {
        // The tutorial run: straight onto the play layer.
        data->setCurSong(kTutorialSongId);
        // The first listed song replaces the fixed tutorial id set above, which stands only when
        // the list is empty or its first entry is null.
        if (data->getSongCount() > 0 && data->getSongList()[0] != nullptr) {
            data->setCurSong(data->getSongList()[0]->getSongId());
        }
        addHomeLayer();
    } else {
        data->onPlayLastSong();
        addSongLayer();
    }
}

// The member pointer tells which tab was tapped. A tap on the song or shop tab that is already
// open ends here, before an advert is requested; the settings tab has its own check in
// addSetLayer.
void HomeScene::pressTab(const char* placement, void (HomeScene::*onTab)()) {
    if (onTab == &HomeScene::onSongBtn && curTab_ == kTabSong) return;
    if (onTab == &HomeScene::onShopBtn && curTab_ == kTabShop) return;
    // The advert may close after this scene has left the stage; the switch
    // then does nothing.
    GameData::getInstance()->showInterstitialAd(
        [home = engine::RefPtr<HomeScene>(this), onTab]() {
            // The captured RefPtr keeps the scene alive as long as the callback is held, so
            // isRunning() can be asked even after the scene has left the stage.
            if (home->isRunning()) (home.get()->*onTab)();
        },
        true, placement);
}

// ---------------------------------------------------------------------------
// The big screens

void HomeScene::addSongLayer() {
    // Set before onBtnVisible, which draws the tabs from curTab_. The steps below bring back what
    // addHomeLayer put away: the tab buttons, the top bar, the guns and the song list.
    curTab_ = kTabSong;
    onBtnVisible();
    GameData::getInstance()->addBg(this, true);
    if (engine::Node* btnNode = getChildByName(kBtnNodeName)) btnNode->setVisible(true);
    showTopBar(true);
    onGunVisible(true);
    replaceSongLayer();
}

void HomeScene::replaceSongLayer() {
    removeChildByName(kSongLayerName);
    SongLayer* songs = SongLayer::create();
    if (songs == nullptr) return;
    addChild(songs, kSongLayerZOrder, kSongLayerName);
    songs->initView(true, 0);
    // addHomeLayer removes this same song layer while its callback is still running, so the lambda
    // must not touch songs after that call.
    songs->setStartGameCallback([songs](engine::Ref*) {
        if (HomeScene* home = hostOf(songs)) home->addHomeLayer();
    });
}

// Clears the stage before building the play layer: the song and shop pages and an earlier play
// layer are removed, while the tab buttons and the top bar are merely hidden. On the tutorial run
// this is also where the top bar is first made, hidden.
void HomeScene::addHomeLayer() {
    removeChildByName(kSongLayerName);
    removeChildByName(kShopName);
    showTopBar(false);
    if (engine::Node* btnNode = getChildByName(kBtnNodeName)) btnNode->setVisible(false);
    removeChildByName(kHomeLayerName);
    onGunVisible(false);

    HomeLayer* layer = HomeLayer::create();
    if (layer == nullptr) return;
    layer->setName(kHomeLayerName);
    layer->setOverGameCallback([layer](engine::Ref*) {
        HomeScene* home = hostOf(layer);
        // Being under the scene is not enough: the layer must also be the one found under the
        // name, because addOverLayer fetches the results by that name. The results shown are then
        // those of the layer that reported.
        if (home != nullptr && home->getChildByName(kHomeLayerName) == layer) home->addOverLayer();
    });
    addChild(layer, kHomeLayerZOrder);
}

void HomeScene::addOverLayer() {
    // Starts as eight zeros, which is what the game-over screen gets when no play layer is found.
    std::array<int, 8> results{};
    if (auto* layer = dynamic_cast<HomeLayer*>(getChildByName(kHomeLayerName))) results = layer->getResults();

    showTopBar(true);

    // One game-over screen at a time.
    removeChildByName(kGameOverName);
    GameOver* over = GameOver::create();
    if (over == nullptr) return;
    over->setName(kGameOverName);
    over->setContinueCallback([over](engine::Ref*) {
        if (HomeScene* home = hostOf(over)) home->addHomeLayer();
    });
    over->setHomeSceneCallback([over](engine::Ref*) {
        if (HomeScene* home = hostOf(over)) home->addSongLayer();
    });
    addChild(over, kGameOverZOrder);
    over->setResultData(results[0], results[1], results[2], results[3], results[4], results[5], results[6],
                        results[7]);
    over->initView();
}

// ---------------------------------------------------------------------------
// Tabs

void HomeScene::onSongBtn() {
    GameData* data = GameData::getInstance();
    data->playEffect(kButtonSound);
    curTab_ = kTabSong;
    onBtnVisible();
    removeChildByName(kSettingName);
    // onShopBtn hides the song layer instead of removing it, so it can simply be shown again. The
    // language flag is used up here: the kept layer renews its labels once and the flag is
    // cleared.
    if (auto* songs = dynamic_cast<SongLayer*>(getChildByName(kSongLayerName))) {
        songs->setVisible(true);
        if (data->getIsSetLanguageLabel()) {
            songs->ontSetAllBtnLabel();
            data->setIsSetLanguageLabel(false);
        }
    } else {
        // The tab never shows an empty page.
        replaceSongLayer();
    }
    removeChildByName(kShopName);
    onGunVisible(true);
}

void HomeScene::onShopBtn() {
    GameData::getInstance()->playEffect(kButtonSound);
    curTab_ = kTabShop;
    onBtnVisible();
    removeChildByName(kSettingName);
    // The song layer is kept for the way back, whereas the shop page is built anew on each visit
    // and the guns are removed.
    if (engine::Node* songs = getChildByName(kSongLayerName)) songs->setVisible(false);
    onGunVisible(false);

    removeChildByName(kShopName);
    ShopLayerDialog* shop = ShopLayerDialog::create();
    if (shop == nullptr) return;
    shop->setContinueCallback([shop](engine::Ref*) {
        if (HomeScene* home = hostOf(shop)) home->addHomeLayer();
    });
    addChild(shop, kPageZOrder, kShopName);
}

void HomeScene::onSetBtn() {
    addSetLayer();
}

void HomeScene::addSetLayer() {
    // Tapping the open settings tab again leaves the page as it is, with no sound and no rebuild.
    if (curTab_ == kTabSetting) return;
    removeChildByName(kSettingName);
    curTab_ = kTabSetting;
    onBtnVisible();
    GameData::getInstance()->playEffect(kButtonSound);
    SettingLayer* settings = SettingLayer::create();
    if (settings == nullptr) return;
    // The page that was open is not removed here; onSongBtn and onShopBtn take the settings page
    // away again by its name.
    addChild(settings, kPageZOrder, kSettingName);
}

// Redraws the tabs from curTab_, so callers set that first. Missing buttons are skipped.
void HomeScene::onBtnVisible() {
    engine::Node* btnNode = getChildByName(kBtnNodeName);
    if (btnNode == nullptr) return;
    for (int i = 0; i < static_cast<int>(kTabs.size()); ++i) {
        auto* button = dynamic_cast<engine::Sprite*>(btnNode->getChildByName(kTabs[i].button));
        if (button == nullptr) continue;
        const bool active = i == curTab_;
        // An inactive tab loses its plate through opacity; setVisible(false) would hide the icon
        // child as well.
        button->setOpacity(active ? 255 : 0);
        ozk_SetPicture(button->getChildByName(kIconName), active ? kTabs[i].icon : kTabs[i].dimIcon);
    }
}

// Hiding removes the gun node outright, so the next show builds a new one. Showing it while it
// exists just updates the marked gun from GameData.
void HomeScene::onGunVisible(bool show) {
    if (auto* guns = dynamic_cast<GunNodeDialog*>(getChildByName(kGunNodeName))) {
        guns->setVisible(show);
        if (show) {
            guns->setCurGunBtn(GameData::getInstance()->getCurGun());
        } else {
            // guns may be destroyed by this call, so nothing below uses it before the return.
            removeChild(guns);
        }
        return;
    }
    if (!show) return;
    GunNodeDialog* guns = GunNodeDialog::create();
    if (guns == nullptr) return;
    addChild(guns, kPageZOrder, kGunNodeName);
    guns->addGunNode(false);
    guns->setContinueCallback([guns](engine::Ref*) {
        if (HomeScene* home = hostOf(guns)) home->addHomeLayer();
    });
}

// ---------------------------------------------------------------------------
// Top bar

void HomeScene::showTopBar(bool visible) {
    // The bar is made on first use and then reused across the screens, with its visibility
    // switched.
    if (auto* bar = dynamic_cast<TopBarLayer*>(getChildByName(kTopBarName))) {
        bar->setNodeVisible(visible);
    } else {
        addTopBarLayer(visible);
    }
}

void HomeScene::addTopBarLayer(bool visible) {
    TopBarLayer* bar = TopBarLayer::create();
    if (bar == nullptr) return;
    const engine::Size win = ozk_WinSize();
    bar->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
    // The anchor is at the bottom, so y is the bar's lower edge: with a window 1280 high and a bar
    // of 100 it is 1280 - 100 - 7 = 1173, leaving a gap of 7 above the bar.
    bar->setPosition(win.width * 0.5f, win.height - bar->getContentSize().height - kTopBarMargin);
    addChild(bar, kTopBarZOrder, kTopBarName);
    bar->setVisible(visible);
    bar->onStarsIconPos();
}

// The menu scene the game runs in after loading. It owns the bottom tab bar
// (Song, Shop, Settings) and the top bar, and switches between the big
// screens by adding and removing named children; there is no scene change
// after this one.
//
// Children by name (z-order):
//   "mBtnNode" (100)          the tab bar, holding "mSongBtn", "mShopBtn",
//                             "mSetBtn", each with its icon "Icon"
//   "mTopBarLayer" (200)      the gold and star bar
//   "mSongLayer" (0)          the song list (song tab)
//   "mGunNode" (99)           the gun showcase on the song tab
//   "mShopLayerDialog" (99)   the shop (shop tab)
//   "mSettingLayer" (99)      the settings page, over the song list
//   "mHomeLayer" (100)        the play layer (hidden after a song ends, until
//                             the next song replaces it)
//   "mGameOver" (100)         the game-over screen
//
// A first game opens straight on the play layer with the tutorial song;
// every later start opens the song tab. Each tab press passes through the
// interstitial pacing first and switches in its callback. The back key is
// not handled here.
//
// Main thread only.
#pragma once

#include "Classes/app/CSceneEx.h"

namespace engine {
class Factory;
}  // namespace engine

class HomeScene : public CSceneEx {
public:
    // Tabs.
    static constexpr int kTabSong = 0;
    static constexpr int kTabShop = 1;
    static constexpr int kTabSetting = 2;
    // The song of a first game when the catalog is empty.
    static constexpr int kTutorialSongId = 88306;

    static constexpr const char* kBtnNodeName = "mBtnNode";
    static constexpr const char* kSongBtnName = "mSongBtn";
    static constexpr const char* kShopBtnName = "mShopBtn";
    static constexpr const char* kSetBtnName = "mSetBtn";
    static constexpr const char* kIconName = "Icon";
    static constexpr const char* kTopBarName = "mTopBarLayer";
    static constexpr const char* kSongLayerName = "mSongLayer";
    static constexpr const char* kGunNodeName = "mGunNode";
    static constexpr const char* kShopName = "mShopLayerDialog";
    static constexpr const char* kSettingName = "mSettingLayer";
    static constexpr const char* kHomeLayerName = "mHomeLayer";
    static constexpr const char* kGameOverName = "mGameOver";

    static constexpr int kBtnNodeZOrder = 100;
    static constexpr int kTopBarZOrder = 200;
    static constexpr int kSongLayerZOrder = 0;
    static constexpr int kPageZOrder = 99;  // gun showcase, shop, settings
    static constexpr int kHomeLayerZOrder = 100;
    static constexpr int kGameOverZOrder = 100;

    // Constructs the scene and builds the whole view (initView).
    static HomeScene* create();
    bool init() override;

    void onEnter() override;
    // Unschedules every callback of the scene, then the base's exit.
    void onExit() override;

    // The tab bar, then the first screen: the play layer on a first game,
    // else the last song's menu music and the song tab.
    void initView();
    // The song tab with a new song list (also the game-over screen's home).
    void addSongLayer();
    // Starts GameData::getCurSong() on a new play layer; the menus go.
    void addHomeLayer();
    // The play layer's hand-over: a game-over screen with its eight results.
    void addOverLayer();

    // The switches run by the tab presses once the interstitial pacing let
    // them through.
    void onSongBtn();
    void onShopBtn();
    void onSetBtn();
    // The settings page over the song list, unless it is the current tab.
    void addSetLayer();
    // Shows the current tab's button and icon; the others show only a dimmed
    // icon.
    void onBtnVisible();
    // Shows (creating when missing) or removes the gun showcase.
    void onGunVisible(bool show);
    // A new top bar under the top edge, shown or hidden.
    void addTopBarLayer(bool visible);

    int getCurTab() const { return curTab_; }

protected:
    friend class engine::Factory;
    HomeScene() = default;

private:
    // A tab press: through the interstitial pacing to `onTab`.
    void pressTab(const char* placement, void (HomeScene::*onTab)());
    // Removes the old song list and adds a new one in home mode.
    void replaceSongLayer();
    void showTopBar(bool visible);

    int curTab_ = kTabSong;
};

/*
 * Drives the home scene through taps and callbacks and checks which of its child nodes are
 * present, shown and in front after each change. A test writes the stored state first, then
 * startHome() reads it and sets home_, which the fixture's lookups need. From there the tests go
 * from the song list or the shop to the play layer, then to the results screen and back. The
 * expect helpers describe the two main states, song tab and playing. Frames must be stepped
 * between an action and its check.
 */
#include "Classes/app/HomeScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Classes/game/HomeLayer.h"
#include "Classes/gui/MySprite.h"
#include "Classes/menus/GunNodeDialog.h"
#include "Classes/menus/ShopLayerDialog.h"
#include "Classes/menus/SongLayer.h"
#include "Classes/results/GameOver.h"
#include "HomeTestEnv.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"

namespace {

using hometest::HomeTest;
using hometest::kFirstSong;
using hometest::kSecondSong;

class HomeSceneTest : public HomeTest {
protected:
    engine::Node* child(const char* name) const { return home_->getChildByName(name); }
    // False for a hidden node and for a missing one, so a check that a node is hidden also has to
    // check that it exists.
    bool shown(const char* name) const {
        engine::Node* node = child(name);
        return node != nullptr && node->isVisible();
    }
    engine::Node* tabButton(const char* name) const {
        engine::Node* bar = child(HomeScene::kBtnNodeName);
        return bar != nullptr ? bar->getChildByName(name) : nullptr;
    }
    // A real tap on a tab button; its click runs on the next frame.
    void pressTab(const char* name) {
        engine::Node* button = tabButton(name);
        ASSERT_NE(button, nullptr) << name;
        tap(centreOf(button));
        // The click needs one frame; two more pass before the caller looks at the result.
        step(3);
    }

    // The song tab's start path: the song list's start button for a song.
    static void startFromList(engine::Node* list, int songId) {
        auto* songs = dynamic_cast<SongLayer*>(list);
        ASSERT_NE(songs, nullptr);
        // The click handler is called directly with a bare node that has the button's name and the
        // song id as its tag, so the song's row need not be on screen.
        engine::RefPtr<engine::Node> start(engine::Node::create());
        start->setName("Start");
        start->setTag(songId);
        songs->onUnlockClick(start.get());
    }

    HomeLayer* playLayer() const { return dynamic_cast<HomeLayer*>(child(HomeScene::kHomeLayerName)); }
    GameOver* gameOver() const { return dynamic_cast<GameOver*>(child(HomeScene::kGameOverName)); }

    // From the song tab: the first song on a four-block chart, started with
    // a tap; the player quits after the first two blocks, so the result
    // record has different processed and chart counts.
    void playToResults() {
        // The chart is written before the song starts. The gap from 1500 to 8000 ms leaves room to
        // quit with two blocks processed, giving 2 of 4 in the record.
        writeChart(kFirstSong, {1000, 1500, 8000, 9000});
        startFromList(child(HomeScene::kSongLayerName), kFirstSong);
        step();
        HomeLayer* layer = playLayer();
        ASSERT_NE(layer, nullptr);
        tap(engine::Vec2(360.0f, 300.0f));
        ASSERT_TRUE(stepUntil([layer] { return layer->getProcessedCount() >= 2; }, 6.0));
        layer->onBackCallback(nullptr);
        ASSERT_TRUE(stepUntil([this] { return gameOver() != nullptr; }, 3.0));
        // 120 frames of 1/60 s are 2 s. A failed assert ends only this helper, so callers check
        // the play layer or the results screen again before using them.
        step(120);  // the screen's entrance
    }

    // Says nothing about the play layer: there is none after a start, but a hidden one stays after
    // the results screen, so the callers check it themselves.
    void expectSongTab() {
        EXPECT_EQ(home_->getCurTab(), HomeScene::kTabSong);
        auto* songs = dynamic_cast<SongLayer*>(child(HomeScene::kSongLayerName));
        ASSERT_NE(songs, nullptr);
        EXPECT_TRUE(songs->isVisible());
        EXPECT_TRUE(songs->isHomeMode());
        EXPECT_EQ(songs->getLocalZOrder(), HomeScene::kSongLayerZOrder);
        auto* guns = dynamic_cast<GunNodeDialog*>(child(HomeScene::kGunNodeName));
        ASSERT_NE(guns, nullptr);
        EXPECT_FALSE(guns->isReadyPage());
        EXPECT_EQ(guns->getLocalZOrder(), HomeScene::kPageZOrder);
        EXPECT_TRUE(shown(HomeScene::kBtnNodeName));
        EXPECT_TRUE(shown(HomeScene::kTopBarName));
        EXPECT_NE(child("SongBg"), nullptr);
        ASSERT_NE(tabButton(HomeScene::kSongBtnName), nullptr);
        EXPECT_EQ(tabButton(HomeScene::kSongBtnName)->getOpacity(), 255);
    }

    // A count of 1 shows that a new play layer replaces the old one instead of lying beside it.
    // The song list, shop, gun panel and results screen must be gone, while the two bars stay in
    // the scene but hidden.
    void expectPlaying() {
        EXPECT_EQ(countChildren(HomeScene::kHomeLayerName), 1);
        ASSERT_NE(playLayer(), nullptr);
        EXPECT_TRUE(playLayer()->isVisible());
        EXPECT_EQ(playLayer()->getLocalZOrder(), HomeScene::kHomeLayerZOrder);
        EXPECT_EQ(child(HomeScene::kSongLayerName), nullptr);
        EXPECT_EQ(child(HomeScene::kShopName), nullptr);
        EXPECT_EQ(child(HomeScene::kGunNodeName), nullptr);
        EXPECT_EQ(child(HomeScene::kGameOverName), nullptr);
        ASSERT_NE(child(HomeScene::kBtnNodeName), nullptr);
        EXPECT_FALSE(shown(HomeScene::kBtnNodeName));
        ASSERT_NE(child(HomeScene::kTopBarName), nullptr);
        EXPECT_FALSE(shown(HomeScene::kTopBarName));
    }
};

// The other tests store mFirstGame as false; here it is left alone, so the player goes straight
// into a song. The second row puts 88901 before 88306, which shows that the first catalog row
// decides and not a fixed id. Without a catalog the tutorial song is used.
TEST_F(HomeSceneTest, AFirstGameOpensThePlayLayerOnTheFirstCatalogSong) {
    struct Row {
        const char* name;
        std::vector<int> catalog;  // empty: no catalog loaded
        int song;
    };
    const Row rows[] = {
        {"no catalog", {}, HomeScene::kTutorialSongId},
        {"a catalog led by another song", {kSecondSong, kFirstSong}, kSecondSong},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.catalog.empty()) writeSongList(row.catalog);
        ASSERT_NE(startHome(!row.catalog.empty()), nullptr);
        EXPECT_EQ(data()->getSongCount(), static_cast<int>(row.catalog.size()));
        expectPlaying();
        EXPECT_EQ(data()->getCurSong(), row.song);
        if (!row.catalog.empty()) {
            EXPECT_EQ(playLayer()->getSongId(), row.song);
        }
        EXPECT_TRUE(playLayer()->getFirstGame());
    }
}

TEST_F(HomeSceneTest, ALaterStartOpensTheSongTabWithTheLastSongsMusic) {
    store()->setBoolForKey("mFirstGame", false);
    // 88901 is the second song of the list, so music from cv/88901.mp3 shows that the stored song
    // was used and not the first one.
    store()->setIntegerForKey("mLastSong", kSecondSong);
    ASSERT_NE(startHome(), nullptr);
    expectSongTab();
    EXPECT_EQ(child(HomeScene::kHomeLayerName), nullptr);
    const auto music = std::find_if(startAudio_.begin(), startAudio_.end(),
                                    [](const engine::AudioEvent& e) { return e.op == "playMusic"; });
    ASSERT_NE(music, startAudio_.end());
    EXPECT_EQ(music->file, "cv/88901.mp3");

    // Song, Shop, Settings side by side on the bottom edge, centred; only the
    // current tab's button shows, the others only a dimmed icon.
    struct Tab {
        const char* button;
        int opacity;
        const char* icon;
    };
    const Tab tabs[] = {{HomeScene::kSongBtnName, 255, "home/sy_bt_8.png"},
                        {HomeScene::kShopBtnName, 0, "home/sy_bt_9_2.png"},
                        {HomeScene::kSetBtnName, 0, "home/sy_bt_10_2.png"}};
    std::vector<engine::Rect> boxes;
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.button);
        engine::Node* button = tabButton(tab.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getOpacity(), tab.opacity);
        engine::Node* icon = button->getChildByName(HomeScene::kIconName);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->inspectImage(), tab.icon);
        // Also checked for the buttons at opacity 0: the icon is their child and must stay at 255,
        // so a button's opacity may not pass down to it.
        EXPECT_EQ(icon->getOpacity(), 255);
        boxes.push_back(button->getBoundingBox());
    }
    const float width = director()->getWinSize().width;
    EXPECT_FLOAT_EQ(boxes[1].getMidX(), width / 2);
    EXPECT_FLOAT_EQ(boxes[0].getMaxX(), boxes[1].getMinX());
    EXPECT_FLOAT_EQ(boxes[2].getMinX(), boxes[1].getMaxX());
    for (const engine::Rect& box : boxes) EXPECT_FLOAT_EQ(box.getMinY(), 0.0f);

    // The top bar hangs 7 points under the top edge.
    engine::Node* bar = child(HomeScene::kTopBarName);
    EXPECT_EQ(bar->getLocalZOrder(), HomeScene::kTopBarZOrder);
    EXPECT_FLOAT_EQ(bar->getBoundingBox().getMaxY(), director()->getWinSize().height - 7.0f);
}

TEST_F(HomeSceneTest, TabPressesPassThePacingAndSwitchOnce) {
    store()->setBoolForKey("mFirstGame", false);
    ASSERT_NE(startHome(), nullptr);
    struct Step {
        const char* press;
        bool advertAsked;  // the interstitial pacing was consulted
        bool sound;
        int tab;
        int shops;
        int settings;
        bool songsShown;
        bool guns;
    };
    // The rows are one sequence, each starting from the state the last one left. A repeated press
    // on Song or Shop ends before the adverts are asked, but one on Settings still asks, then adds
    // no second page and plays no sound. Settings lies over the page below, so the shop count
    // stays 1 in the fourth row and the songs stay shown in the seventh; going to Song or Shop
    // removes it.
    const Step steps[] = {
        {HomeScene::kSongBtnName, false, false, 0, 0, 0, true, true},  // already there
        {HomeScene::kShopBtnName, true, true, 1, 1, 0, false, false},
        {HomeScene::kShopBtnName, false, false, 1, 1, 0, false, false},
        {HomeScene::kSetBtnName, true, true, 2, 1, 1, false, false},   // over the shop
        {HomeScene::kSetBtnName, true, false, 2, 1, 1, false, false},  // one page only
        {HomeScene::kSongBtnName, true, true, 0, 0, 0, true, true},
        {HomeScene::kSetBtnName, true, true, 2, 0, 1, true, true},  // over the song list
        {HomeScene::kSetBtnName, true, false, 2, 0, 1, true, true},
        {HomeScene::kShopBtnName, true, true, 1, 1, 0, false, false},
    };
    takeAdvertCalls();
    takeEffects();
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++ << ": " << s.press);
        pressTab(s.press);
        // Each take empties the record, so a step sees only the calls of its own press. No advert
        // is loaded, so asking for one shows up as a request.
        const std::vector<std::string> calls = takeAdvertCalls();
        if (s.advertAsked) {
            EXPECT_NE(std::find(calls.begin(), calls.end(), "requestFullAds"), calls.end());
        } else {
            EXPECT_TRUE(calls.empty());
        }
        const std::vector<std::string> effects = takeEffects();
        EXPECT_EQ(std::count(effects.begin(), effects.end(), "mp3/btn.mp3"), s.sound ? 1 : 0);
        EXPECT_EQ(home_->getCurTab(), s.tab);
        EXPECT_EQ(countChildren(HomeScene::kShopName), s.shops);
        EXPECT_EQ(countChildren(HomeScene::kSettingName), s.settings);
        EXPECT_EQ(shown(HomeScene::kSongLayerName), s.songsShown);
        EXPECT_EQ(child(HomeScene::kGunNodeName) != nullptr, s.guns);
        for (const char* page : {HomeScene::kShopName, HomeScene::kSettingName}) {
            if (engine::Node* node = child(page)) {
                EXPECT_EQ(node->getLocalZOrder(), HomeScene::kPageZOrder);
            }
        }
        const char* buttons[] = {HomeScene::kSongBtnName, HomeScene::kShopBtnName, HomeScene::kSetBtnName};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(tabButton(buttons[i])->getOpacity(), i == s.tab ? 255 : 0);
    }
}

TEST_F(HomeSceneTest, StartingASongFromTheShopRemovesTheShop) {
    store()->setBoolForKey("mFirstGame", false);
    ASSERT_NE(startHome(), nullptr);
    pressTab(HomeScene::kShopBtnName);
    auto* shop = dynamic_cast<ShopLayerDialog*>(child(HomeScene::kShopName));
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->getContinueCallback());
    // The callback receives only the shop, so the song to play goes through the shared game data
    // and must be set first.
    data()->setCurSong(kSecondSong);
    // Playing removes the shop, so the callback is copied out and does not run from an object that
    // may be freed under it.
    ShopLayerDialog::Callback play = shop->getContinueCallback();
    play(shop);
    step();
    expectPlaying();
    EXPECT_EQ(playLayer()->getSongId(), kSecondSong);
}

TEST_F(HomeSceneTest, ThePlayLayerHandsItsResultRecordToTheGameOverScreen) {
    store()->setBoolForKey("mFirstGame", false);
    ASSERT_NE(startHome(), nullptr);
    playToResults();
    HomeLayer* layer = playLayer();
    ASSERT_NE(layer, nullptr);
    GameOver* over = gameOver();
    ASSERT_NE(over, nullptr);

    const std::array<int, 8> results = layer->getResults();
    EXPECT_EQ(results[0], 2);  // processed
    EXPECT_EQ(results[1], 4);  // chart length
    EXPECT_GT(results[4], 0);  // score
    // The array has 8 values, so kResultCount may not exceed 8. The loop also ties the order of
    // ResultIndex to the order of the play layer's record.
    for (int i = 0; i < GameOver::kResultCount; ++i) {
        EXPECT_EQ(over->getResultData(static_cast<GameOver::ResultIndex>(i)), results[i]) << "value " << i;
    }
    // The results state: the screen and the top bar over the hidden play
    // layer; no tabs.
    EXPECT_EQ(over->getLocalZOrder(), HomeScene::kGameOverZOrder);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_TRUE(shown(HomeScene::kTopBarName));
    EXPECT_FALSE(shown(HomeScene::kBtnNodeName));
}

TEST_F(HomeSceneTest, LeavingTheGameOverScreen) {
    struct Row {
        const char* name;
        // A plain function pointer takes only lambdas without captures, which is why
        // startFromList() has to be static.
        void (*leave)(GameOver* over);
        int song;  // the song then playing; 0: back on the song tab
    };
    const Row rows[] = {
        {"home", [](GameOver* over) { over->onHomeCallback(nullptr); }, 0},
        {"play again", [](GameOver* over) { over->onContinueCallback(nullptr); }, kFirstSong},
        {"next song",
         [](GameOver* over) {
             auto* next = dynamic_cast<MySprite*>(findNode(over, "mNextSongBtn"));
             ASSERT_NE(next, nullptr);
             next->activate();
         },
         kSecondSong},
        {"the embedded song list",
         [](GameOver* over) { startFromList(findNode(over, "mSongLayer"), kSecondSong); }, kSecondSong},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store()->setBoolForKey("mFirstGame", false);
        ASSERT_NE(startHome(), nullptr);
        playToResults();
        ASSERT_NE(gameOver(), nullptr);
        // Holds the old play layer, so that its parent can still be read after it is replaced, and
        // a new layer cannot get the same address and make the comparison fail by chance.
        engine::RefPtr<HomeLayer> played(playLayer());
        row.leave(gameOver());
        step();
        EXPECT_EQ(child(HomeScene::kGameOverName), nullptr);
        if (row.song == 0) {
            expectSongTab();
            // The hidden play layer stays until the next song replaces it.
            EXPECT_EQ(child(HomeScene::kHomeLayerName), played.get());
            EXPECT_FALSE(played->isVisible());
        } else {
            expectPlaying();
            EXPECT_NE(playLayer(), played.get());
            EXPECT_EQ(played->getParent(), nullptr);
            EXPECT_EQ(playLayer()->getSongId(), row.song);
        }
    }
}

}  // namespace

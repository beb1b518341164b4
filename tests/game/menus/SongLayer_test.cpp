/*
 * Drives the song list in its home and game-over modes through tabs, locks, purchases, videos,
 * previews and card reuse. A test writes a small catalog, opens the list with openList(), then
 * presses buttons or calls the layer's handlers directly. It compares the row order from rowIds(),
 * the card from cardOf() and the ids in started_ with what GameData and the store hold. GameData
 * is shared by test and layer, so a tab or scroll place kept there reaches the next list opened.
 * Simulated time has to be stepped wherever the tap lock or a video is involved.
 */
#include "Classes/menus/SongLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/net/DownLoadSongForProgress.h"
#include "SongListTestEnv.h"

namespace {

using songtest::Song;
using songtest::SongListTest;
using Ids = std::vector<int>;

// --- the home tabs ------------------------------------------------------------

TEST_F(SongListTest, FavouritesListTheLatestToggledFirstAndKeepCatalogOrderOnTies) {
    writeCatalog({{1}, {2}, {3}, {4}});
    // Songs 3 and 4 liked earlier with the same like number.
    for (int id : {3, 4}) {
        // A like is stored under two keys: the flag itself and a "_Num" value that orders the tab,
        // highest first.
        store()->setBoolForKey("mSongIsLike" + std::to_string(id), true);
        store()->setIntegerForKey("mSongIsLike" + std::to_string(id) + "_Num", 5);
        // The catalog is loaded by now, so the song object is set along with the store.
        data()->getSongByID(id)->setSongIsLike(true);
    }
    // The next like takes number 6. Songs 1 and 2 get 6 and 7, which puts them above the two songs
    // that share 5.
    data()->setLikeSongsNum(5);
    SongLayer* layer = openList();
    // onLike() finds the song by the sender's tag, so a bare node with that tag is enough.
    auto like = [&](int id) {
        engine::RefPtr<engine::Node> button(engine::Node::create());
        button->setTag(id);
        layer->onLike(button.get());
    };
    layer->onChangeSongs(findNode(layer, "Like"));
    EXPECT_EQ(rowIds(layer), (Ids{3, 4}));

    like(1);  // A
    like(2);  // B
    EXPECT_EQ(rowIds(layer), (Ids{2, 1, 3, 4}));
    EXPECT_EQ(store()->getIntegerForKey("mSongIsLike2_Num", 0), 7);
    EXPECT_TRUE(store()->getBoolForKey("mSongIsLike1", false));
    like(1);  // unliked
    EXPECT_EQ(rowIds(layer), (Ids{2, 3, 4}));
    // Read with a default of true, so the check passes only if unliking wrote false instead of
    // leaving the key out.
    EXPECT_FALSE(store()->getBoolForKey("mSongIsLike1", true));
    like(1);  // liked again: first
    EXPECT_EQ(rowIds(layer), (Ids{1, 2, 3, 4}));
    // Four taps from 5 give 9: unliking song 1 moves the counter on as well, so the second like of
    // song 1 ranks above song 2.
    EXPECT_EQ(data()->getLikeSongsNum(), 9);
    // The like picture follows on the visible row.
    EXPECT_EQ(findNode(cardOf(layer, 1), "mSongLikeBtn")->inspectImage(), "home/sy_bt_4.png");
}

TEST_F(SongListTest, HotTabTakesTheRecommendedIdsInCatalogOrderThenTheHotFlag) {
    // The catalog below runs 7, 3, 5, 8, so "3_7" must give 7 before 3: the recommended string
    // selects songs but does not order them.
    const struct {
        std::string recommended;
        Ids rows;
    } cases[] = {
        {"3_7", {7, 3, 5, 8}},  // both met, then the hot songs
        {"3_99", {3}},          // 99 is never met: the hot flag never counts
        {"", {5, 8}},           // no recommendation: the hot songs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recommended);
        // The fields of a Song used in these tests are, in order: id, price, lock (0 is open),
        // hot, new, stars needed, and whether it has to be downloaded.
        writeCatalog({{7}, {3}, {5, 0, 0, true}, {8, 0, 0, true}}, "", c.recommended);
        // Type 2 is the Hot tab. Setting it before openList() makes the list open there without a
        // tap.
        data()->setSongType(2);
        SongLayer* layer = openList();
        EXPECT_EQ(rowIds(layer), c.rows);
        // Takes the layer off the scene so that the next case starts with a single list.
        layer->removeFromParent();
    }
}

TEST_F(SongListTest, ATapOnTheCurrentTabDoesNothingAndNewListsFlaggedSongs) {
    writeCatalog({{1, 0, 0, false, true}, {2}, {3, 0, 0, false, true}});
    SongLayer* layer = openList();
    EXPECT_EQ(rowIds(layer), (Ids{1, 2, 3}));
    layer->onChangeSongs(findNode(layer, "AllSong"));
    // No click sound either: the handler leaves before its first effect when the tab is already
    // current.
    EXPECT_TRUE(takeEffects().empty());
    press(findNode(layer, "New"));
    EXPECT_EQ(rowIds(layer), (Ids{1, 3}));
    EXPECT_EQ(data()->getSongType(), 3);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"mp3/btn.mp3"});
    // The selected tab shows its highlight and a white title.
    engine::Node* tab = findNode(layer, "New");
    // A tab holds two pictures, "Sprite" for selected and "Sprite1" for not selected, and the
    // switch has to flip both.
    EXPECT_TRUE(tab->getChildByName("Sprite")->isVisible());
    EXPECT_FALSE(tab->getChildByName("Sprite1")->isVisible());
    EXPECT_FALSE(findNode(layer, "AllSong")->getChildByName("Sprite")->isVisible());
    EXPECT_EQ(tab->getChildByName("Title")->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(findNode(layer, "AllSong")->getChildByName("Title")->getColor(),
              engine::Color3B(208, 170, 254));
}

// Each tab keeps its own scroll position; a position beyond the end of a
// shorter list is pulled back so the list ends at its bottom edge.
TEST_F(SongListTest, EachTabRestoresItsScrollPositionWithinItsList) {
    std::vector<Song> songs;
    for (int id = 1; id <= 20; ++id) songs.push_back({id, 0, 0, false, id <= 5});
    writeCatalog(songs);
    SongLayer* layer = openList();
    engine::TableView* table = tableOf(layer);
    // The offset is lowest at the top of the list and grows while scrolling down. With 20 rows in
    // a view of 455 the top is 455 - 20 * 158 = -2705, and allPlace is -1505.
    const float top = table->minContainerOffset().y;
    const float allPlace = top + 1200.0f;
    table->setContentOffset(engine::Vec2(0, allPlace));

    layer->onChangeSongs(findNode(layer, "New"));
    EXPECT_EQ(rowIds(layer).size(), 5u);
    // Five rows of 158 in a list of 455: the new tab starts at its top.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, layer->getListHeight() - 5 * 158.0f);
    table->setContentOffset(engine::Vec2(0, table->maxContainerOffset().y));  // its bottom
    const float newPlace = table->getContentOffset().y;

    layer->onChangeSongs(findNode(layer, "AllSong"));
    EXPECT_FLOAT_EQ(table->getContentOffset().y, allPlace);
    layer->onChangeSongs(findNode(layer, "New"));
    EXPECT_FLOAT_EQ(table->getContentOffset().y, newPlace);

    // A place far beyond the end of the new list.
    layer->onChangeSongs(findNode(layer, "AllSong"));
    // Index 3 is the New tab. It is written while AllSong is current, because leaving a tab stores
    // its own offset and would overwrite the value. The place lies below the minimum of New, 455 -
    // 790 = -335, and is pulled back to it.
    data()->songListOffsetY[3] = top - 500.0f;
    layer->onChangeSongs(findNode(layer, "New"));
    EXPECT_FLOAT_EQ(table->getContentOffset().y, layer->getListHeight() - 5 * 158.0f);

    // Leaving the stage keeps the place for the next list of the same tab.
    table->setContentOffset(engine::Vec2(0, table->maxContainerOffset().y));
    const float kept = table->getContentOffset().y;
    // The place and the current tab live in GameData, not in the layer, so the second list opens
    // on New at the same offset.
    layer->removeFromParent();
    SongLayer* again = openList();
    EXPECT_FLOAT_EQ(tableOf(again)->getContentOffset().y, kept);
}

// --- locks and buttons -------------------------------------------------------

TEST_F(SongListTest, AStarGateOpensOnceTheStarsReachIt) {
    writeCatalog({{1}, {2, 0, 1, false, false, 30}});
    // One star short of the 30 that song 2 needs, so the card has to show the counter in place of
    // its start, gold and video buttons.
    data()->setStarsNum(29);
    SongLayer* layer = openList();
    engine::Node* card = cardOf(layer, 2);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(shown(card->getChildByName("mNeedStarNumBtn")));
    EXPECT_EQ(textOf(findNode(card, "mNeedStarlabel")), "29/30");
    EXPECT_FALSE(shown(card->getChildByName("Start")));
    EXPECT_FALSE(shown(card->getChildByName("Gold")));
    EXPECT_FALSE(shown(card->getChildByName("Video")));
    EXPECT_TRUE(shown(card->getChildByName("suoSp")));
    EXPECT_FALSE(shown(card->getChildByName("starNode")));
    EXPECT_FALSE(store()->getBoolForKey("NewSongUnlock2", false));

    // The 30th star comes while the list is open: the next refresh unlocks.
    data()->setStarsNum(30);
    // Taken before the refresh so that the last check counts one unlock, although the list is
    // rebuilt twice.
    const int unlocks = data()->getSongUnlockNum();
    // A tap on the current tab does nothing, so the test goes to another tab and back to have the
    // rows built again.
    layer->onChangeSongs(findNode(layer, "Hot"));
    layer->onChangeSongs(findNode(layer, "AllSong"));
    // Looked up again, since the rebuilt list may show the song on another card.
    card = cardOf(layer, 2);
    EXPECT_TRUE(shown(card->getChildByName("Start")));
    EXPECT_FALSE(shown(card->getChildByName("mNeedStarNumBtn")));
    EXPECT_FALSE(shown(card->getChildByName("suoSp")));
    EXPECT_EQ(data()->getSongByID(2)->getSongIsGet(), 0);
    EXPECT_TRUE(store()->getBoolForKey("NewSongUnlock2", false));
    EXPECT_EQ(data()->getSongUnlockNum(), unlocks + 1);
}

TEST_F(SongListTest, GoldEqualToThePriceBuysAndStartsOneCoinLessOffersCoins) {
    writeCatalog({{1, 300, 1}, {2, 300, 1}});
    // One coin below the price of 300. The refused purchase must leave gold and lock untouched and
    // start nothing.
    data()->setGoldNum(299);
    SongLayer* layer = openList();
    press(buttonOf(cardOf(layer, 1), "Gold"));
    ASSERT_NE(scene_->getChildByName("mRewardCoins"), nullptr);
    EXPECT_EQ(data()->getGoldNum(), 299);
    EXPECT_NE(data()->getSongByID(1)->getSongIsGet(), 0);
    EXPECT_TRUE(started_.empty());
    // Outlasts the tap lock. Without it the next tap would be dropped by the lock, and the check
    // for a single offer would prove nothing.
    stepSeconds(0.3);
    layer->onUnlockClick(buttonOf(cardOf(layer, 2), "Gold"));
    // The two children are the list and the coin offer.
    EXPECT_EQ(scene_->getChildrenCount(), 2u);  // still one offer
    scene_->removeChildByName("mRewardCoins");

    // Exactly the price: 300 - 300 leaves 0, so the comparison has to accept equality.
    data()->setGoldNum(300);
    stepSeconds(0.3);
    press(buttonOf(cardOf(layer, 1), "Gold"));
    EXPECT_EQ(data()->getGoldNum(), 0);
    EXPECT_EQ(goldPosts_, 1);
    EXPECT_EQ(data()->getSongByID(1)->getSongIsGet(), 0);
    EXPECT_TRUE(store()->getBoolForKey("NewSongUnlock1", false));
    EXPECT_EQ(started_, Ids{1});
    EXPECT_TRUE(shown(cardOf(layer, 1)->getChildByName("Start")));
    const std::vector<engine::JavaCall> events = java_->takeCalls();
    bool tracked = false;
    // Other Java calls may come before or after the tracking event, so the loop looks for its text
    // anywhere in the joined arguments.
    for (const engine::JavaCall& call : events) {
        tracked |= joinArgs(call).find("click_mainpage_diamondunlock|SONG_NAME|Song 1") != std::string::npos;
    }
    EXPECT_TRUE(tracked);
}

TEST_F(SongListTest, TapsWithinTheTapLockAreIgnored) {
    writeCatalog({{1}, {2}});
    SongLayer* layer = openList();
    layer->onUnlockClick(buttonOf(cardOf(layer, 1), "Start"));
    // The lock belongs to the layer and not to a button: the start button of another song is
    // refused too, without a second click sound.
    layer->onUnlockClick(buttonOf(cardOf(layer, 2), "Start"));
    EXPECT_EQ(started_, Ids{1});
    EXPECT_TRUE(layer->isTapLocked());
    EXPECT_EQ(takeEffects().size(), 1u);
    // Still locked after 0.1 seconds and free after 0.1 + 0.15 = 0.25, which puts the length of
    // the lock between the two.
    stepSeconds(0.1);
    layer->onUnlockClick(buttonOf(cardOf(layer, 2), "Start"));
    EXPECT_EQ(started_, Ids{1});
    stepSeconds(0.15);
    EXPECT_FALSE(layer->isTapLocked());
    layer->onUnlockClick(buttonOf(cardOf(layer, 2), "Start"));
    EXPECT_EQ(started_, (Ids{1, 2}));
}

TEST_F(SongListTest, AWatchedVideoUnlocksAndStartsTheSongACancelledOneNot) {
    writeCatalog({{1, 500, 1}, {2, 500, 1, false, false, 0, true}});
    SongLayer* layer = openList();
    java_->setAdsMode(engine::SimulatedJava::AdsMode::Canceled);
    press(buttonOf(cardOf(layer, 1), "Video"));
    // Gives the video time to end and report back. A cancelled one must remove the video node and
    // leave the song locked.
    stepSeconds(2.5);
    EXPECT_TRUE(started_.empty());
    EXPECT_NE(data()->getSongByID(1)->getSongIsGet(), 0);
    EXPECT_EQ(scene_->getChildByName(GameData::kVideoMcName), nullptr);

    java_->setAdsMode(engine::SimulatedJava::AdsMode::Viewed);
    // The same button works again after the cancelled video, and this time the reward opens the
    // song.
    press(buttonOf(cardOf(layer, 1), "Video"));
    stepSeconds(2.5);
    EXPECT_EQ(started_, Ids{1});
    EXPECT_EQ(data()->getSongByID(1)->getSongIsGet(), 0);
    EXPECT_TRUE(store()->getBoolForKey("NewSongUnlock1", false));
    EXPECT_TRUE(shown(cardOf(layer, 1)->getChildByName("Start")));

    // A song to download opens the download screen instead, without a tap.
    press(buttonOf(cardOf(layer, 2), "Video"));
    stepSeconds(2.5);
    EXPECT_EQ(started_, Ids{1});
    // The cast gives null for a missing node as well as for one of another type, so the assertion
    // below covers both.
    auto* download = dynamic_cast<DownLoadLayer*>(scene_->getChildByName(DownLoadLayer::kName));
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->getSongID(), 2);
    EXPECT_EQ(download->getSongStr(), "2.mp3");
    EXPECT_EQ(download->getLocalZOrder(), DownLoadLayer::kZOrder);
}

// The buttons of a card partly scrolled under the header take no taps on
// their hidden part.
TEST_F(SongListTest, AButtonOutsideTheListsViewTakesNoTap) {
    std::vector<Song> songs;
    for (int id = 1; id <= 8; ++id) songs.push_back({id});
    writeCatalog(songs);
    SongLayer* layer = openList();
    engine::TableView* table = tableOf(layer);
    // Row 0's start button (30 below its card's centre) half out of the top.
    table->setContentOffset(engine::Vec2(0, table->minContainerOffset().y + 79.0f + 30.0f + 10.0f));
    MySprite* start = buttonOf(cardOf(layer, 1), "Start");
    ASSERT_NE(start, nullptr);
    // Called directly, so the handler itself has to refuse a button whose middle is outside the
    // view.
    layer->onUnlockClick(start);
    EXPECT_TRUE(started_.empty());
    EXPECT_TRUE(takeEffects().empty());
    // No time is stepped before this tap: the refused one must not have taken the tap lock.
    layer->onUnlockClick(buttonOf(cardOf(layer, 2), "Start"));
    EXPECT_EQ(started_, Ids{2});
}

// --- game-over mode ---------------------------------------------------------

TEST_F(SongListTest, GameOverModeListsTheRecommendedLockedSongFirstWithTheStreak) {
    // Today's pick (a Sunday: entry 0) is the locked song 4.
    writeCatalog({{1}, {2, 0, 1, false, false, 9}, {3, 100, 1}, {4, 100, 1}, {5}}, "4_4_4_4_4_4_4");
    SongLayer* layer = openList(false, 900);
    EXPECT_FALSE(shown(findNode(layer, "mSongsTypeNode")));
    EXPECT_EQ(layer->getTopSongId(), 4);
    // After the recommended 4 come song 3 with its price, song 2 behind its star gate, and then
    // the open songs 1 and 5 in catalog order.
    EXPECT_EQ(rowIds(layer), (Ids{4, 3, 2, 1, 5}));
    EXPECT_EQ(layer->getHighlightedSongId(), 4);
    // The streak hangs in a child named "clipperName", and just the highlighted card may have it.
    EXPECT_NE(cardOf(layer, 4)->getChildByName("clipperName"), nullptr);
    for (int id : {1, 2, 3, 5}) EXPECT_EQ(cardOf(layer, id)->getChildByName("clipperName"), nullptr) << id;
    // No like or gold buttons here.
    EXPECT_EQ(findNode(layer, "mSongLikeBtn"), nullptr);
    EXPECT_EQ(findNode(layer, "Gold"), nullptr);
    EXPECT_TRUE(shown(cardOf(layer, 4)->getChildByName("Video")));

    // The highlighted song counts as a recommended play.
    data()->setIsRecplay(false);
    layer->onUnlockClick(buttonOf(cardOf(layer, 1), "Start"));
    EXPECT_FALSE(data()->getIsRecplay());
}

TEST_F(SongListTest, AnUnlockedRecommendedSongIsListedAmongTheUnlocked) {
    // No song is locked: the featured song falls back to today's pick, 3.
    writeCatalog({{1}, {2}, {3}}, "3_3_3_3_3_3_3");
    SongLayer* layer = openList(false, 540);
    EXPECT_EQ(layer->getTopSongId(), 3);
    EXPECT_EQ(rowIds(layer), (Ids{1, 2, 3}));
    // The highlight goes to the first row and not to the featured song: 3 is featured, but song 1
    // leads the list and carries the streak.
    EXPECT_EQ(layer->getHighlightedSongId(), 1);
    EXPECT_NE(cardOf(layer, 1)->getChildByName("clipperName"), nullptr);
    EXPECT_EQ(cardOf(layer, 3)->getChildByName("clipperName"), nullptr);
}

// --- previews -----------------------------------------------------------------

TEST_F(SongListTest, APreviewIsFetchedWithItsPercentageThenPlaysAndStops) {
    writeCatalog({{1}, {2}});
    SongLayer* layer = openList();
    engine::Node* card = cardOf(layer, 1);
    MySprite* preview = dynamic_cast<MySprite*>(findNode(card, "mShiTingtBtn"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getTag(), 1);

    // Not on the device: it is requested, the card shows 0 %.
    layer->onShiTingBtn(preview);
    EXPECT_EQ(data()->getShiTingId(1), GameData::kPreviewDownloading);
    EXPECT_EQ(data()->getShowDownLoadSongId(), 1);
    // The preview's file name is the id followed by "r.mp3", apart from the full song's "2.mp3"
    // form seen in the video test.
    EXPECT_EQ(HttpDownLoadingHelper::getInstance()->getFileName(), "1r.mp3");
    engine::Node* overlay = findNode(card, "mCounterProgressSp");
    EXPECT_TRUE(shown(overlay));
    EXPECT_EQ(textOf(findNode(card, "mCounterProgressLabel")), "0%");
    // The button is hidden through its opacity while the percentage takes its place, so both have
    // to change back together on arrival.
    EXPECT_EQ(preview->getOpacity(), 0);
    // A second tap while it downloads does nothing.
    layer->onShiTingBtn(preview);
    EXPECT_EQ(data()->getShiTingId(1), GameData::kPreviewDownloading);

    // Progress and arrival, as the downloader reports them.
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    // Posted by hand, so no real download is needed. The label shows whole percents: 42.4 becomes
    // 42%.
    centre->postNotification("onShiTingProgress", DownLoadSongForProgress::create(1, 42.4f));
    EXPECT_EQ(textOf(findNode(card, "mCounterProgressLabel")), "42%");
    scratch_.write("mp3/1r.mp3", "preview");
    // The notification below carries no object, so listeners can learn the result from GameData
    // alone. File, map and both ids therefore have to be in place before it is posted.
    data()->updateDownLoadSongForMap(scratch_.file("mp3/1r.mp3"));
    data()->setShowDownLoadSongId(-1);
    data()->setCurShiTingId(1);
    centre->postNotification("onShiTingAc");
    EXPECT_FALSE(shown(overlay));
    EXPECT_EQ(preview->getOpacity(), 255);
    EXPECT_EQ(preview->inspectImage(), "rhymblast2/sy_bt_5_2.png");

    // Tapped again: it stops.
    engine::AudioEngine::getInstance()->takeEvents();
    layer->onShiTingBtn(preview);
    EXPECT_EQ(data()->getCurShiTingId(), -1);
    EXPECT_EQ(preview->inspectImage(), "rhymblast2/sy_bt_5.png");
    bool stopped = false;
    for (const engine::AudioEvent& e : engine::AudioEngine::getInstance()->takeEvents()) {
        stopped |= e.op == "stopMusic";
    }
    EXPECT_TRUE(stopped);

    // Present on the device: it plays at once.
    scratch_.write("mp3/2r.mp3", "preview");
    layer->onShiTingBtn(findNode(cardOf(layer, 2), "mShiTingtBtn"));
    EXPECT_EQ(data()->getCurShiTingId(), 2);
    EXPECT_EQ(engine::AudioEngine::getInstance()->getMusicState().file, scratch_.file("mp3/2r.mp3"));
}

TEST_F(SongListTest, AFailedPreviewMakesItsButtonUsableAgain) {
    writeCatalog({{1}});
    SongLayer* layer = openList();
    engine::Node* card = cardOf(layer, 1);
    MySprite* preview = dynamic_cast<MySprite*>(findNode(card, "mShiTingtBtn"));
    layer->onShiTingBtn(preview);
    // A progress of -1 reports failure. The card then brings its button back and hides the
    // percentage.
    data()->updateDownLoadSongForProgress(scratch_.file("mp3/1r.mp3"), -1.0f);
    EXPECT_EQ(data()->getShiTingId(1), GameData::kPreviewFailed);
    EXPECT_FALSE(shown(findNode(card, "mCounterProgressSp")));
    EXPECT_EQ(preview->getOpacity(), 255);
    EXPECT_EQ(textOf(findNode(card, "mCounterProgressLabel")), "100.0%");
    // Unlike the downloading state, which ignores taps, the failed state lets the same button ask
    // again.
    layer->onShiTingBtn(preview);  // a new download
    EXPECT_EQ(data()->getShiTingId(1), GameData::kPreviewDownloading);
}

// --- cards ----------------------------------------------------------------------

TEST_F(SongListTest, CardsShowTheSongAndFollowItWhenReused) {
    std::vector<Song> songs;
    // Lock, hot and new follow ids by 2, 3 and 4, so neighbouring songs differ and each price is
    // unique. A card that kept anything from its previous song would show it.
    for (int id = 1; id <= 30; ++id) songs.push_back({id, 10 * id, id % 2, id % 3 == 0, id % 4 == 0});
    writeCatalog(songs);
    store()->setIntegerForKey("mSongStar2", 2);
    // The star count was stored after the catalog had been loaded. A new GameData instance has to
    // load it again to pick the value up.
    GameData::destroyInstance();
    data()->addSongList(true);
    SongLayer* layer = openList();
    engine::TableView* table = tableOf(layer);
    // Distances from the top. 30 rows of 158 make 4740, so 4000 is still inside a view of 455, and
    // the return to 0 reuses the cards once more.
    for (float y : {0.0f, 2000.0f, 4000.0f, 0.0f}) {
        table->setContentOffset(engine::Vec2(0, table->minContainerOffset().y + y));
        for (engine::TableViewCell* cell : table->getVisibleCells()) {
            // A cell knows its row index and not its song, so the expected values come from the
            // layer's row.
            SongModel* song = layer->getRow(static_cast<int>(cell->getIdx()));
            engine::Node* bg = findNode(cell, "bg");
            SCOPED_TRACE(song->getSongId());
            EXPECT_EQ(textOf(bg->getChildByName("mTitle1")), song->getSongName());
            EXPECT_EQ(textOf(bg->getChildByName("mAuthor")), song->getSongAuthor());
            // The preview button carries the id of the song's mp3, which is a separate field from
            // the song id.
            EXPECT_EQ(findNode(bg, "mShiTingtBtn")->getTag(), song->getSongMp3rId());
            const bool locked = song->getSongIsGet() != 0;
            EXPECT_EQ(shown(bg->getChildByName("Start")), !locked);
            EXPECT_EQ(shown(bg->getChildByName("Gold")), locked);
            EXPECT_EQ(shown(bg->getChildByName("Video")), locked);
            EXPECT_EQ(shown(bg->getChildByName("mHotIcon")), song->getSongIsHot());
            EXPECT_EQ(shown(bg->getChildByName("mNewIcon")), song->getSongIsNew());
            if (locked) {
                EXPECT_EQ(textOf(findNode(bg, "mGoldlabel")), std::to_string(song->getSongVal()));
            }
            // Song 2 was stored with 2 stars, so the lit picture is expected there and the dark
            // one wherever the count is 0.
            EXPECT_EQ(findNode(bg, "mStar0")->inspectImage(),
                      song->getSongStar() > 0 ? "home/sy_pic_3.png" : "home/sy_pic_3_2.png");
        }
    }
    // The pairs on the buttons sit side by side, 12 apart.
    engine::Node* gold = cardOf(layer, 1)->getChildByName("Gold");
    engine::Node* coin = gold->getChildByName("mGoldIcon");
    engine::Node* price = gold->getChildByName("mGoldlabel");
    // Both nodes are children of the gold button, so their boxes share one coordinate space and
    // can be subtracted.
    EXPECT_NEAR(price->getBoundingBox().getMinX() - coin->getBoundingBox().getMaxX(), 12.0f, 0.01f);
}

TEST_F(SongListTest, TheRecommendedCardIsTheFeaturedSong) {
    writeCatalog({{1}, {2, 200, 1}, {3}}, "2_2_2_2_2_2_2");
    SongLayer* layer = openList();
    EXPECT_EQ(layer->getTopSongId(), 2);
    engine::Node* top = topCard(layer);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->inspectImage(), "home/rec_bg.png");
    EXPECT_TRUE(shown(top->getChildByName("Gold")));
    EXPECT_EQ(top->getChildByName("mAuthor")->getColor(), engine::Color3B(6, 37, 226));
    EXPECT_EQ(textOf(top->getChildByName("mTitle1")), "Song 2");
    // Its list card is there too; a tap on the card's gold buys from there.
    data()->setGoldNum(200);
    // The top card uses the same child names as a list card, so buttonOf() finds its button too.
    // The price of 200 takes the gold to 0.
    press(buttonOf(top, "Gold"));
    EXPECT_EQ(started_, Ids{2});
    EXPECT_EQ(data()->getGoldNum(), 0);
}

// A catalog row that could only show as a broken card never reaches the list.
TEST_F(SongListTest, BrokenCatalogRowsAreLeftOut) {
    // Created before the catalog is loaded again, so the message for each refused row is caught.
    gametest::LogCapture log;
    std::string csv = songtest::songListCsv({{1}, {2}});
    // The second column is the song id. The rows added here have, in turn, an empty id, the id 1
    // again, a price of 99999999, a star need of 99999, and nothing wrong.
    csv += "3,,No Id,5,5,5,0,100,120,1,A,S,0,0,1,5,10,15,1,1,3,0,2,diamond,2,1,,0,0\n";
    csv += "4,1,Duplicate,6,6,6,0,100,120,1,A,S,0,0,1,5,10,15,1,1,3,0,2,diamond,2,1,,0,0\n";
    csv += "5,7,Huge Price,7,7,7,99999999,100,120,1,A,S,0,1,1,5,10,15,1,1,3,0,2,diamond,2,1,,0,0\n";
    csv += "6,8,Huge Stars,8,8,8,0,100,120,1,A,S,0,1,1,5,10,15,1,1,3,0,2,diamond,2,1,,99999,0\n";
    csv += "7,9,Fine,9,9,9,0,100,120,1,A,S,0,0,1,5,10,15,1,1,3,0,2,diamond,2,1,,0,0\n";
    scratch_.write("data/song_list.csv", csv);
    // Drops the loaded catalog so that addSongList() reads the file just written.
    GameData::destroyInstance();
    data()->addSongList(true);
    EXPECT_EQ(data()->getSongCount(), 3);
    // Of two rows with the same id the first is kept, so the name is still "Song 1" and not
    // "Duplicate".
    EXPECT_EQ(data()->getSongByID(1)->getSongName(), "Song 1");
    SongLayer* layer = openList();
    // Five rows were added and four refused, one message each. Song 9 comes after them, so a bad
    // row must not end the reading.
    EXPECT_EQ(rowIds(layer), (Ids{1, 2, 9}));
    EXPECT_EQ(log.count("SongList: row"), 4);
}

}  // namespace

/*
 * Checks how GameData turns a song list into its catalog: parsing and defaults, merging with the
 * player's stored records, lookups, and the choice between packaged and downloaded lists. A test
 * first prepares the store, the search paths or an override file, then starts GameData, because
 * loading reads all of them at that moment. Later changes to the store or files show only after
 * another addSongList call, whose argument is true to insist on the packaged list and false to
 * allow a downloaded one. Most expectations rest on the six fixture songs 1001 to 1006.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameDataFixture.h"

namespace {

using datatest::GameDataTest;

class SongCatalog : public GameDataTest {};

// Returns the ids in catalog order, so one comparison covers the count, the order and the absence
// of extra rows.
std::vector<int> idsOf(GameData* data) {
    std::vector<int> ids;
    for (int i = 0; i < data->getSongCount(); ++i) ids.push_back(data->getSongList()[i]->getSongId());
    return ids;
}

TEST_F(SongCatalog, ReadsEveryColumn) {
    // The fixture is a CR LF file with a blank line between its rows.
    GameData* data = startWithSongs();
    // Exactly six ids means that neither the header nor the blank line became a song.
    ASSERT_EQ(idsOf(data), (std::vector<int>{1001, 1002, 1003, 1004, 1005, 1006}));

    const SongModel* s = data->getSongByID(1001);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getSongNum(), 1);
    EXPECT_EQ(s->getSongName(), "Alpha, One");
    EXPECT_EQ(s->getSongMp3Id(), 1101);
    EXPECT_EQ(s->getSongMp3rId(), 2001);
    EXPECT_EQ(s->getSongCsvId(), 3001);
    EXPECT_EQ(s->getSongVal(), 0);
    EXPECT_EQ(s->getSongTiles(), 120);
    EXPECT_EQ(s->getSongBpm(), 128);  // 128.9 truncated
    EXPECT_EQ(s->getSongIcon(), 7);
    EXPECT_EQ(s->getSongAuthor(), "Artist A");
    EXPECT_EQ(s->getSongManufacturer(), "Maker A");
    EXPECT_EQ(s->getSongIsDownload(), 0);
    EXPECT_EQ(s->getSongIsGet(), 0);
    EXPECT_TRUE(s->getSongIsHot());
    EXPECT_EQ(s->getSongStar1(), 6);
    EXPECT_EQ(s->getSongStar2(), 12);
    EXPECT_EQ(s->getSongStar3(), 18);
    EXPECT_EQ(s->getSongType(), 3);
    EXPECT_TRUE(s->getSongIsNew());
    EXPECT_EQ(s->getSongHp(), 4);
    EXPECT_EQ(s->getSongDifficulty(), 2);
    EXPECT_EQ(s->getSongBgNum(), 3);
    EXPECT_EQ(s->getSongRewardType(), "gold");
    EXPECT_EQ(s->getSongBgCount(), 5);
    EXPECT_EQ(s->getSongUpdate(), 1);
    EXPECT_EQ(s->getSongRecStr(), "1004_1002");
    EXPECT_EQ(s->getSongNeedStar(), 0);
    EXPECT_FALSE(s->getSongIsChicken());

    // A row of three fields keeps every other default.
    const SongModel* z = data->getSongByID(1006);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->getSongName(), "Zeta");
    EXPECT_EQ(z->getSongBpm(), 100);
    EXPECT_EQ(z->getSongIcon(), 1);
    EXPECT_EQ(z->getSongStar1(), 5);
    EXPECT_EQ(z->getSongStar2(), 10);
    EXPECT_EQ(z->getSongStar3(), 15);
    EXPECT_EQ(z->getSongHp(), 2);
    EXPECT_EQ(z->getSongBgNum(), 2);
    EXPECT_EQ(z->getSongBgCount(), 2);
    EXPECT_EQ(z->getSongUpdate(), 1);
    EXPECT_EQ(z->getSongRewardType(), "diamond");
    EXPECT_EQ(z->getSongIsGet(), 0);

    // Non-numeric text reads as 0; the chicken flag is set by 1.
    EXPECT_EQ(data->getSongByID(1004)->getSongBpm(), 0);
    EXPECT_TRUE(data->getSongByID(1004)->getSongIsChicken());
}

// These two columns are inverted: a 0 sets the flag. An empty field must not be read as that 0, so
// 1003 stays neither hot nor new, and so does 1006, whose row ends before these columns.
TEST_F(SongCatalog, HotAndNewFlagsAreSetByZero) {
    GameData* data = startWithSongs();
    const struct {
        int id;
        bool hot, isNew;
    } cases[] = {{1001, true, true}, {1002, false, false}, {1003, false, false}, {1006, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(data->getSongByID(c.id)->getSongIsHot(), c.hot) << c.id;  // 1003: empty field
        EXPECT_EQ(data->getSongByID(c.id)->getSongIsNew(), c.isNew) << c.id;
    }
}

// The unlock state is 0 for a playable song, otherwise the locked type from the table. A true
// NewSongUnlock key turns a locked type into 0. In the other direction, loading writes the key for
// songs the table marks as free.
TEST_F(SongCatalog, UnlockStateMergesTheStore) {
    store()->setBoolForKey("NewSongUnlock1002", true);
    GameData* data = startWithSongs();
    EXPECT_EQ(data->getSongByID(1002)->getSongIsGet(), 0);  // type 2, unlocked by the player
    EXPECT_EQ(data->getSongByID(1005)->getSongIsGet(), 1);  // type 1, key absent
    EXPECT_EQ(data->getSongByID(1003)->getSongIsGet(), 1);
    // Free songs are recorded as unlocked; a song whose column is empty is not.
    EXPECT_TRUE(store()->getBoolForKey("NewSongUnlock1001", false));
    // An empty column also gives state 0, as 1006 shows above, yet it must leave no key behind;
    // only an explicit 0 is recorded.
    EXPECT_FALSE(store()->hasKey("NewSongUnlock1006"));
    EXPECT_FALSE(store()->hasKey("NewSongUnlock1005"));

    // With the key gone, the reload goes back to the table's type 2, so the earlier 0 came from
    // the store and not from the list.
    store()->removeKey("NewSongUnlock1002");
    data->addSongList(true);
    EXPECT_EQ(data->getSongByID(1002)->getSongIsGet(), 2);
}

TEST_F(SongCatalog, PlayerRecordsAndTotalStars) {
    store()->setIntegerForKey("mSongStar1001", 3);
    store()->setIntegerForKey("mSongStar1005", 2);
    store()->setIntegerForKey("mSongStar1003", 1000);  // corrupt: counts as 3
    store()->setIntegerForKey("SongBestTiles1005", 88);
    store()->setBoolForKey("mSongIsLike1002", true);
    GameData* data = startWithSongs();
    // 3 for 1001, 2 for 1005 and the 1000 of 1003 limited to 3 make 8.
    EXPECT_EQ(data->getStarsNum(), 8);
    EXPECT_EQ(data->getSongByID(1005)->getSongStar(), 2);
    EXPECT_EQ(data->getSongByID(1005)->getSongBestTiles(), 88);
    EXPECT_TRUE(data->getSongByID(1002)->getSongIsLike());
    EXPECT_FALSE(data->getSongByID(1001)->getSongIsLike());
    // A reload rebuilds the total rather than adding to it.
    data->addSongList(true);
    EXPECT_EQ(data->getStarsNum(), 8);
}

TEST_F(SongCatalog, KeepsTheFirst200Songs) {
    // The first directory holding song_list.csv wins, so the big list hides the catalog fixture's
    // one.
    files()->setSearchPaths({datatest::fixtureDir("big"), datatest::fixtureDir("catalog")});
    GameData* data = startWithSongs();
    ASSERT_EQ(data->getSongCount(), 200);
    EXPECT_EQ(data->getSongList()[0]->getSongId(), 5001);
    EXPECT_EQ(data->getSongList()[199]->getSongId(), 5200);
    // Row 201 is dropped rather than replacing an earlier one. The walk in the next line therefore
    // wraps from 5200, the last song kept, to 5001.
    EXPECT_EQ(data->getSongByID(5201), nullptr);
    EXPECT_EQ(data->getNextSongByID(5200)->getSongId(), 5001);
    // The two lists split the catalog by its download column, so together they hold each kept song
    // once.
    EXPECT_EQ(data->getHaveSongs(1).size() + data->getHaveSongs(0).size(), 200u);
}

TEST_F(SongCatalog, Lookups) {
    GameData* data = startWithSongs();
    EXPECT_EQ(data->getSongByMp3rID(2003)->getSongId(), 1003);
    // 1003 is a song id, not an mp3r id, so the two kinds of id must not be mixed up in this
    // lookup.
    EXPECT_EQ(data->getSongByMp3rID(1003), nullptr);
    EXPECT_EQ(data->getSongByID(88316), nullptr);

    // The walk follows catalog order and wraps from the last song to the first. An unknown id
    // gives null, written as 0 in these tables.
    const struct { int id, next; } walks[] = {{1001, 1002}, {1005, 1006}, {1006, 1001}, {4242, 0}};
    for (const auto& w : walks) {
        const SongModel* next = data->getNextSongByID(w.id);
        EXPECT_EQ(next ? next->getSongId() : 0, w.next) << w.id;
    }

    // Unlocked: 1001, 1006 (1002..1005 locked).
    const struct { int id, next; } freeWalks[] = {{1001, 1006}, {1002, 1006}, {1006, 1001}, {4242, 0}};
    for (const auto& w : freeWalks) {
        const SongModel* next = data->getNextSongByIDFree(w.id);
        EXPECT_EQ(next ? next->getSongId() : 0, w.next) << w.id;
    }

    EXPECT_EQ(data->getHaveSongs(0), (std::vector<int>{1001, 1002, 1003, 1006}));
    EXPECT_EQ(data->getHaveSongs(1), (std::vector<int>{1004, 1005}));
    EXPECT_TRUE(data->getSongIdIsDownLoadingList(1004));
    EXPECT_FALSE(data->getSongIdIsDownLoadingList(1001));
    // This lookup takes a file name instead of an id. Only the shipped song's name gives false
    // here; a name that belongs to no song, such as x.mp3, counts as a download.
    EXPECT_FALSE(data->isDownLoaDingSongString("1001.mp3"));
    EXPECT_TRUE(data->isDownLoaDingSongString("1004.mp3"));
    EXPECT_TRUE(data->isDownLoaDingSongString("x.mp3"));
}

TEST_F(SongCatalog, NextFreeSongFallsBackToALockedFirstSong) {
    // The last two fields are the download flag and the unlock type, so 7001 and 7003 are locked
    // and only 7002 is free.
    overrideData("song_list.csv", "h\n1,7001,A,,,,,,,,,,0,1\n2,7002,B,,,,,,,,,,0,0\n3,7003,C,,,,,,,,,,0,1\n");
    GameData* data = startWithSongs();
    EXPECT_EQ(data->getNextSongByIDFree(7001)->getSongId(), 7002);
    // From 7002 the walk skips the locked 7003 and wraps to the start. With no other free song it
    // settles on the first one, so a caller can receive a locked song.
    EXPECT_EQ(data->getNextSongByIDFree(7002)->getSongId(), 7001);  // locked, but the first song
    EXPECT_EQ(data->getSongByID(7001)->getSongIsGet(), 1);
}

TEST_F(SongCatalog, ChoosesTheListFile) {
    // Group 2 reads the chicken list.
    store()->setIntegerForKey("mChickenNum", 2);
    // The list is loaded by an explicit addSongList call in this test, so that each step controls
    // which files exist and which language is set at that moment.
    GameData* data = start();
    data->addSongList(false);
    EXPECT_EQ(idsOf(data), (std::vector<int>{1101, 1102}));

    // A downloaded list of the check list's language is preferred...
    store()->setIntegerForKey("mChickenNum", 1);
    // The group changed in the store, so GameData is started again before the downloaded lists are
    // tried.
    data = start();
    writable.write("song/english/song_list.csv", "h\n1,9001,Downloaded\n");
    writable.write("song/song_list.csv", "h\n1,9002,NoLanguage\n");
    data->setCheckListLanguageGetter([] { return std::string("english"); });
    data->addSongList(false);
    EXPECT_EQ(idsOf(data), (std::vector<int>{9001}));
    // ...the folder-less one without a language...
    data->setCheckListLanguageGetter([] { return std::string(); });
    data->addSongList(false);
    EXPECT_EQ(idsOf(data), (std::vector<int>{9002}));
    // ...an unreadable one falls back to the packaged list...
    writable.write("song/song_list.csv", "");
    data->addSongList(false);
    EXPECT_EQ(idsOf(data).size(), 6u);
    // ...and the packaged list is read when asked for.
    data->setCheckListLanguageGetter([] { return std::string("english"); });
    // Both the language and its downloaded list are still in place, so six songs instead of 9001
    // show that the argument overrides them.
    data->addSongList(true);
    EXPECT_EQ(idsOf(data).size(), 6u);
}

TEST_F(SongCatalog, MissingOrMalformedListsLeaveAUsableCatalog) {
    // Without search paths no list can be found. The lookups must then answer null or an empty
    // list instead of walking an empty catalog.
    files()->setSearchPaths({});
    GameData* data = startWithSongs();
    EXPECT_EQ(data->getSongCount(), 0);
    EXPECT_EQ(data->getSongByID(1001), nullptr);
    EXPECT_EQ(data->getNextSongByID(1001), nullptr);
    EXPECT_EQ(data->getNextSongByIDFree(1001), nullptr);
    EXPECT_TRUE(data->getHaveSongs(0).empty());

    datatest::LogCapture log;
    std::string garbage = "header\n";
    // Yields byte values 1 to 255 and never a zero byte. As 97 and 255 share no factor, each value
    // turns up within 255 steps, including commas, quotes and line breaks. The few line breaks
    // keep the row count far below the 200-song limit, so the row added last is not cut off.
    for (int i = 0; i < 2000; ++i) garbage.push_back(static_cast<char>(1 + (i * 97) % 255));
    // The leading line break gives this row its own line. Its id is far beyond the int range and
    // its quote is never closed.
    garbage += "\n9,99999999999999999999,\"x\n";
    overrideData("song_list.csv", garbage);
    data->addSongList(true);
    ASSERT_GT(data->getSongCount(), 0);
    const SongModel* last = data->getSongList()[data->getSongCount() - 1].get();
    EXPECT_EQ(last->getSongId(), 2147483647);  // saturated, not undefined
}

}  // namespace

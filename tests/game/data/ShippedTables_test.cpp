// Loads the tables shipped in Resources/data and checks what the code relies
// on: the songs, guns and skins it names exist, and the tables' cross
// references point at catalog songs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Classes/data/GCCsvHelper.h"
#include "GameDataFixture.h"

namespace {

using datatest::GameDataTest;

// Reads the real tables under Resources instead of the fixtures, so a bad edit to a shipped file
// fails here.
class ShippedTables : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        // This has to follow the base SetUp and come before a test starts its GameData, since the
        // tables are found through the search paths in force at load time.
        files()->setSearchPaths({std::string(RB_SOURCE_DIR) + "/Resources"});
    }

    // Splits an underscore-joined list, so "1004_1002" looks up 1004 and then 1002. An empty list
    // passes. Failures are not fatal, so one run reports each id that has no song, with the place
    // that named it.
    void expectCatalogSongs(GameData* data, const std::string& ids, const std::string& where) {
        if (ids.empty()) return;
        for (const std::string& id : split(ids, "_")) {
            EXPECT_NE(data->getSongByID(std::atoi(id.c_str())), nullptr) << where << ": " << id;
        }
    }
};

TEST_F(ShippedTables, SongsGunsSkinsAndRecommendations) {
    store()->setIntegerForKey("mChickenNum", 1);
    GameData* data = startWithSongs();

    // Fatal because with no songs the loop below would check nothing and still pass.
    ASSERT_GT(data->getSongCount(), 0);
    EXPECT_NE(data->getSongByID(88306), nullptr);  // the tutorial song
    EXPECT_NE(data->getSongByID(88316), nullptr);  // the gift and default song
    std::set<int> ids;
    for (int i = 0; i < data->getSongCount(); ++i) {
        const SongModel* song = data->getSongList()[i].get();
        EXPECT_NE(song->getSongId(), 0) << i;
        EXPECT_FALSE(song->getSongName().empty()) << song->getSongId();
        // The second member of insert's result is false when the id is already in the set, which
        // is how a repeated id shows up.
        EXPECT_TRUE(ids.insert(song->getSongId()).second) << "duplicate " << song->getSongId();
        expectCatalogSongs(data, song->getSongRecStr(), "SongRecStr of " + std::to_string(song->getSongId()));
    }

    EXPECT_NE(data->getGunByID(13), nullptr);
    EXPECT_EQ(data->getCurGun(), 13);
    EXPECT_NE(data->getSkinByID(1), nullptr);
    EXPECT_EQ(data->getCurSkinImage(1), "rhymblast2/wf6_pic_1.png");

    ASSERT_GT(data->getRecCount(), 0);
    ASSERT_NE(data->getRecListByName("english"), nullptr);
    EXPECT_EQ(data->getRecListByName("english")->getRecName(), "english");
    for (const char* language : {"english", "chinese", "vietnamese"}) {
        const RecModel* row = data->getRecListByName(language);
        // Stops here on a missing language, because row is dereferenced next.
        ASSERT_NE(row, nullptr);
        expectCatalogSongs(data, row->getDailySongs(), std::string("daily ") + language);
        expectCatalogSongs(data, row->getRecSongs(), std::string("pool ") + language);
    }
    const int featured = data->getCurTopSongs();
    EXPECT_NE(data->getSongByID(featured), nullptr) << featured;
}

TEST_F(ShippedTables, GroupTwoTables) {
    // The group must be in the store before the start: group 1 above begins with gun 13, group 2
    // with gun 16.
    store()->setIntegerForKey("mChickenNum", 2);
    GameData* data = startWithSongs();
    ASSERT_GT(data->getSongCount(), 0);
    ASSERT_NE(data->getGunByID(16), nullptr);
    EXPECT_EQ(data->getCurGun(), 16);
    EXPECT_NE(data->getGunByID(13), nullptr);  // the fallback of a normal song
}

}  // namespace

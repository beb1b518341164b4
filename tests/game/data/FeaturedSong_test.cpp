#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Classes/i18n/MultiLanguageManager.h"
#include "GameDataFixture.h"

namespace {

using datatest::GameDataTest;
using datatest::kDay;
using datatest::kSundayNoon;

// Catalog fixture: 1002, 1004 and 1005 are locked without a star
// requirement (the candidates); 1003 is star-locked; 1001 and 1006 are free.
// English daily picks: Sun 1004, Mon 1005, Tue 1004, ...; pool 1004_1005.
// Chinese: daily 1005_1004 (Sunday and Monday only); pool 1005.
class FeaturedSong : public GameDataTest {
protected:
    void TearDown() override {
        MultiLanguageManager::getInstance()->setCurLanguageType(MultiLanguageManager::kEnglish);
        GameDataTest::TearDown();
    }
    GameData* startOn(double day) {
        engine::Clock::setFixedStart(kSundayNoon + day * kDay);
        return startWithSongs();
    }
};

TEST_F(FeaturedSong, QueueThenDailyPickThenPool) {
    GameData* data = startOn(0);
    data->setCurRecStr("1001_1003_9999_1002_1004");
    EXPECT_EQ(data->getCurTopSongs(), 1002);
    EXPECT_EQ(store()->getIntegerForKey("mCurRecCount", 0), 4);  // every entry examined counts
    EXPECT_EQ(data->getCurTopSongs(), 1004);
    EXPECT_EQ(data->getCurRecCount(), 5);
    // Queue used up. Sunday's pick 1004 was featured last, so the pool gives 1005.
    EXPECT_EQ(data->getCurTopSongs(), 1005);
    // The daily pick is still owed: it is taken once, then the pool takes over.
    EXPECT_EQ(data->getCurTopSongs(), 1004);
    EXPECT_EQ(data->getCurTopSongs(), 1005);
    EXPECT_EQ(data->getCurTopSongs(), 1004);  // pool again: 1005 was last
}

TEST_F(FeaturedSong, QueueIsConsumedButNotTakenWhileTheCurrentSongWasFeatured) {
    GameData* data = startOn(0);
    EXPECT_EQ(data->getCurTopSongs(), 1004);  // Sunday's pick
    data->setCurSong(1004);
    data->setCurRecStr("1002_1005");
    EXPECT_EQ(data->getCurTopSongs(), 1005);  // from the pool, not the queue
    EXPECT_EQ(store()->getIntegerForKey("mCurRecCount", 0), 2);
}

TEST_F(FeaturedSong, WeekdayPicksOfTheLanguageRow) {
    const struct {
        int language;
        double day;
        int featured;
    } cases[] = {
        {MultiLanguageManager::kEnglish, 1, 1005},  // Monday
        {MultiLanguageManager::kEnglish, 2, 1004},  // Tuesday
        {MultiLanguageManager::kChinese, 1, 1004},
        {MultiLanguageManager::kChinese, 2, 1005},  // no Tuesday entry: the pool
        {MultiLanguageManager::kFrench, 1, 1005},   // no row: the first row
    };
    for (const auto& c : cases) {
        MultiLanguageManager::getInstance()->setCurLanguageType(c.language);
        EXPECT_EQ(startOn(c.day)->getCurTopSongs(), c.featured) << c.language << " " << c.day;
    }
}

TEST_F(FeaturedSong, RandomCatalogSongWhenTheTableOffersNone) {
    overrideData("rec_list.csv", "RecName,DailySongs,RecSongs\nenglish,0,1_2\n");
    const std::set<int> candidates = {1002, 1004, 1005};
    std::vector<int> picks;
    GameData* data = startOn(0);
    for (int i = 0; i < 6; ++i) {
        picks.push_back(data->getCurTopSongs());
        EXPECT_EQ(candidates.count(picks.back()), 1u) << picks.back();
        if (i > 0) {
            EXPECT_NE(picks[i], picks[i - 1]);
        }
    }
    // The same seed gives the same picks.
    engine::Random::getInstance()->seed(20240107);
    data = startOn(0);
    for (int pick : picks) EXPECT_EQ(data->getCurTopSongs(), pick);
}

TEST_F(FeaturedSong, DailyFallbackAndDefault) {
    // Every song unlocked: nothing is eligible.
    overrideData("song_list.csv", "h\n1,1004,A,,,,,,,,,,0,0\n2,1005,B,,,,,,,,,,0,0\n");
    EXPECT_EQ(startOn(0)->getCurTopSongs(), 1004);  // Sunday's pick, untested
    EXPECT_EQ(startOn(1)->getCurTopSongs(), 1005);
    MultiLanguageManager::getInstance()->setCurLanguageType(MultiLanguageManager::kChinese);
    EXPECT_EQ(startOn(3)->getCurTopSongs(), 88316);  // no Wednesday entry

    overrideData("rec_list.csv", "RecName,DailySongs,RecSongs\n");
    GameData* data = startOn(0);
    data->setCurRecStr("");
    EXPECT_EQ(data->getCurTopSongs(), 88316);
    EXPECT_EQ(data->getCurTopSongs(), 88316);
}

TEST_F(FeaturedSong, RecommendationTable) {
    GameData* data = start();
    ASSERT_EQ(data->getRecCount(), 2);
    EXPECT_EQ(data->getRecListByName("chinese")->getDailySongs(), "1005_1004");
    EXPECT_EQ(data->getRecListByName("chinese")->getRecSongs(), "1005");
    EXPECT_EQ(data->getRecListByName("klingon")->getRecName(), "english");

    overrideData("rec_list.csv", "RecName,DailySongs,RecSongs\n");
    data->addRecList(false);
    EXPECT_EQ(data->getRecListByName("english"), nullptr);
}

}  // namespace

// Shared set-up of the song-list and download-screen tests: the game-test
// environment with a song catalog and a recommendation row of the test's
// own (written to the scratch directory, where they shadow the packaged
// tables), an empty scene running, the advert callbacks registered, and
// counters of "UpdateGold" posts and of the list's start-game callback.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "Classes/app/AppSettings.h"
#include "Classes/data/DataDecode.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkUITableView.h"
#include "Classes/menus/DownLoadLayer.h"
#include "Classes/menus/SongLayer.h"
#include "Classes/net/HttpDownLoadingHelper.h"
#include "engine/scene/Label.h"
#include "engine/scene/TableView.h"
#include "engine/scene/TableViewCell.h"
#include "tests/support/GameTestEnv.h"

namespace songtest {

// One catalog row with the columns these tests care about.
struct Song {
    int id;
    int price = 0;
    int locked = 0;  // column 13: 0 unlocked
    bool hot = false;
    bool isNew = false;
    int needStar = 0;
    bool download = false;
    int update = 1;
};

inline std::string songListCsv(const std::vector<Song>& songs) {
    std::ostringstream out;
    out << "SongNum,SongId,SongName,SongMp3Id,SongMp3rId,SongCsvId,SongVal,SongTiles,SongBpm,SongIcon,"
           "SongAuthor,SongManufacturer,SongIsDownload,SongIsGet,SongIsHot,SongStar1,SongStar2,SongStar3,"
           "SongType,SongIsNew,SongHp,SongDifficulty,SongBgNum,SongRewardType,SongBgCount,SongUpdate,"
           "SongRecStr,SongNeedStar,SongIsChicken\n";
    int num = 1;
    for (const Song& s : songs) {
        out << num++ << ',' << s.id << ",Song " << s.id << ',' << s.id << ',' << s.id << ',' << s.id << ','
            << s.price << ",100,120,88001,Artist " << s.id << ",Studio," << (s.download ? 1 : 0) << ','
            << s.locked << ',' << (s.hot ? 0 : 1) << ",5,10,15,1," << (s.isNew ? 0 : 1) << ",3," << (s.id % 3)
            << ",2,diamond,2," << s.update << ",," << s.needStar << ",0\n";
    }
    return out.str();
}

class SongListTest : public gametest::GameTest {
protected:
    SongListTest() : GameTest("songs", 23) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        MobileAdsLibrary::registerNativeCallbacks();
        // Scrambled pictures read as the game reads them.
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDataDecodeFun(ozk_DataDecodeFun);
        for (const char* extension : {"png", "jpg"}) {
            files->setEnableDataCrypto(extension, AppSettings::getInstance()->getResourceScrambleKey());
        }
        HttpDownLoadingHelper::destroyInstance();
        // Downloads started here are refused at once on loopback.
        AppSettings::getInstance()->setContentBaseUrl("http://127.0.0.1:1/");
        AppSettings::getInstance()->setTimeServiceUrl("http://127.0.0.1:1/time");
        scene_ = gametest::runEmptyScene();
        engine::NotificationCenter::getInstance()->addObserver(
            this, [this](engine::Ref*) { ++goldPosts_; }, "UpdateGold");
    }

    // The regular song list (not the test group's).
    void storeDefaults() override { store()->setIntegerForKey("mChickenNum", 1); }

    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        HttpDownLoadingHelper::destroyInstance();
        AppSettings::getInstance()->reset();
        engine::FileUtils::getInstance()->clearDataCrypto();
        GameTest::TearDown();
    }

    // The catalog and the recommendation row of the English language.
    void writeCatalog(const std::vector<Song>& songs, const std::string& daily = "",
                      const std::string& recommended = "") {
        scratch_.write("data/song_list.csv", songListCsv(songs));
        scratch_.write("data/rec_list.csv",
                       "RecName,DailySongs,RecSongs\nenglish," + daily + "," + recommended + "\n");
        GameData::destroyInstance();
        data()->addSongList(true);
    }

    // A list on the running scene, built in that mode; its start-game
    // callback counts the starts and the song each one starts.
    SongLayer* openList(bool homeMode = true, int listHeight = 540) {
        SongLayer* layer = SongLayer::create();
        EXPECT_NE(layer, nullptr);
        scene_->addChild(layer, 0, "mSongLayer");
        layer->initView(homeMode, listHeight);
        layer->setStartGameCallback([this](engine::Ref*) { started_.push_back(data()->getCurSong()); });
        step();
        takeEffects();
        return layer;
    }

    // The "bg" of the visible list card of that song (null when none).
    static engine::Node* cardOf(SongLayer* layer, int songId) {
        for (engine::TableViewCell* cell : layer->getTableView()->getTableView()->getVisibleCells()) {
            engine::Node* bg = findNode(cell, "bg");
            engine::Node* start = bg != nullptr ? bg->getChildByName("Start") : nullptr;
            if (start != nullptr && start->getTag() == songId) return bg;
        }
        return nullptr;
    }
    static engine::Node* topCard(SongLayer* layer) { return findNode(findNode(layer, "mTopSongs"), "bg"); }
    static MySprite* buttonOf(engine::Node* bg, const char* name) {
        return bg != nullptr ? dynamic_cast<MySprite*>(bg->getChildByName(name)) : nullptr;
    }
    static bool shown(engine::Node* node) { return node != nullptr && node->isVisible(); }
    static std::string textOf(engine::Node* node) {
        auto* label = dynamic_cast<engine::Label*>(node);
        return label != nullptr ? label->getString() : std::string("<no label>");
    }
    // The song ids of the rows, in order.
    static std::vector<int> rowIds(SongLayer* layer) {
        std::vector<int> ids;
        for (int i = 0; i < layer->getRowCount(); ++i) ids.push_back(layer->getRow(i)->getSongId());
        return ids;
    }
    static engine::TableView* tableOf(SongLayer* layer) { return layer->getTableView()->getTableView(); }
    // A tap on the centre of a node, as a player makes it; MySprite clicks
    // fire on the next frame.
    void press(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        tap(centreOf(node));
        step(2);
    }

    int goldPosts_ = 0;
    std::vector<int> started_;
};

}  // namespace songtest

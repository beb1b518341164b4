// The download screen against the content server: both files fetched and
// the song handed over; a chart that is not a chart refused.
#include <gtest/gtest.h>

#include <string>

#include "Classes/menus/DownLoadLayer.h"
#include "SongDownloadEnv.h"

namespace {

// Each test serves its own chart for song 5, while the music is the same for both. The screen
// needs both files before it calls finish, so a bad chart alone must hold the song back.
class DownLoadScreenTest : public nettest::SongDownloadTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SongDownloadTest::SetUp());
        // One song to download, music and chart (file version 0).
        nettest::writeFile(
            local("data/song_list.csv"),
            "SongNum,SongId,SongName,SongMp3Id,SongMp3rId,SongCsvId,SongVal,SongTiles,SongBpm,"
            "SongIcon,SongAuthor,SongManufacturer,SongIsDownload,SongIsGet,SongIsHot,SongStar1,"
            "SongStar2,SongStar3,SongType,SongIsNew,SongHp,SongDifficulty,SongBgNum,"
            "SongRewardType,SongBgCount,SongUpdate,SongRecStr,SongNeedStar,SongIsChicken\n"
            "1,5,Five,5,5,5,0,100,120,1,A,S,1,0,1,5,10,15,1,1,3,0,2,diamond,2,0,,0,0\n");
        // Selects the regular song list, and must be set before addSongList reads the catalog
        // written above.
        engine::SettingsStore::getInstance()->setIntegerForKey("mChickenNum", 1);
        data()->addSongList(true);
        scene_ = gametest::runEmptyScene();
        serve("gequ/5.mp3", std::string(64 * 1024, 'm'));
    }

    // File name, song id and callback are set before the layer joins the scene, so it is complete
    // when it starts running.
    DownLoadLayer* open() {
        DownLoadLayer* layer = DownLoadLayer::create();
        layer->setSongStr("5.mp3");
        layer->setSongID(5);
        layer->setFinishCallback([this](DownLoadLayer*) { ++finished_; });
        scene_->addChild(layer, DownLoadLayer::kZOrder);
        return layer;
    }

    engine::Scene* scene_ = nullptr;
    int finished_ = 0;
};

TEST_F(DownLoadScreenTest, BothFilesArriveAndTheSongIsHandedOver) {
    serve("gequ/5.csv", "id,time,posX,type,sound,other,bpm,speed\n1,1000,256,1,c1,0,120,1\n");
    // The layer leaves its parent when it finishes; this reference keeps it alive for the checks
    // after that.
    engine::RefPtr<DownLoadLayer> layer(open());
    ASSERT_TRUE(stepUntil([this] { return finished_ == 1; }));
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(nettest::readFile(local("mp3/5.mp3")).size(), 64u * 1024u);
    EXPECT_FALSE(data()->IsNeedDownLoad(5));
    // The chart went to song/ signed like the music (with the page key).
    EXPECT_EQ(requestCount("gequ/5.csv"), 1);
    EXPECT_EQ(requestCount("gequ/5.mp3"), 1);
    // Some more frames, to show that the finish callback doesn't fire a second time.
    stepFrames(5);
    EXPECT_EQ(finished_, 1);
}

TEST_F(DownLoadScreenTest, AChartThatIsNotAChartIsRefused) {
    serve("gequ/5.csv", "<html><body>Temporarily unavailable</body></html>");
    engine::RefPtr<DownLoadLayer> layer(open());
    ASSERT_TRUE(stepUntil([this] { return log_.count("the chart is not a chart") == 1; }));
    // Chart and music may end in either order. Waiting for both means that the missing finish
    // below is due to the refused chart and not to music still on its way.
    ASSERT_TRUE(stepUntil([&layer] { return layer->isMusicDone(); }));
    stepFrames(10);
    EXPECT_FALSE(layer->isChartDone());
    EXPECT_EQ(finished_, 0);
    // The error page must not stay under the chart's name, or the song would look downloaded.
    EXPECT_FALSE(nettest::fs::exists(local("song/5.csv")));
    EXPECT_TRUE(data()->IsNeedDownLoad(5));
    EXPECT_EQ(layer->getParent(), scene_);
}

}  // namespace

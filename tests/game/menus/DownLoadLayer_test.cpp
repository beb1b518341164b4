/*
 * Tests the layer that waits for a song's missing files and then starts the song. Music progress
 * and results come in through updateDownLoad and updataDownLoadSuccess, a chart's arrival as a
 * posted notification; once both parts are there, the layer runs its finish callback and leaves
 * the scene. A failure or a long wait swaps the percentage for a notice and shows the close
 * button, which removes the layer without the callback. The tests call these entry points directly
 * and write scratch files for what is already on the device.
 */
#include "Classes/menus/DownLoadLayer.h"

#include <gtest/gtest.h>

#include <string>

#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "SongListTestEnv.h"

namespace {

using songtest::Song;
using songtest::SongListTest;

// Song 5 is downloaded, its chart too (file version 0); song 6's chart
// ships with its music (version 1).
class DownLoadLayerTest : public SongListTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SongListTest::SetUp());
        // The rows differ in the id and the last value, 0 for song 5 and 1 for song 6; this is why
        // song 5 waits for a chart and song 6 does not.
        writeCatalog({{5, 0, 0, false, false, 0, true, 0}, {6, 0, 0, false, false, 0, true, 1}});
    }

    // Name, id and callback are set before addChild, so the layer has them when it enters the
    // scene. Callers hold the result in a RefPtr because the layer removes itself when it finishes
    // or closes, and they still read it afterwards.
    DownLoadLayer* open(int songId) {
        DownLoadLayer* layer = DownLoadLayer::create();
        EXPECT_NE(layer, nullptr);
        layer->setSongStr(std::to_string(songId) + ".mp3");
        layer->setSongID(songId);
        layer->setFinishCallback([this](DownLoadLayer* sender) {
            ++finished_;
            EXPECT_NE(sender->getParent(), nullptr);  // still up while the song starts
        });
        scene_->addChild(layer, DownLoadLayer::kZOrder);
        // Drops the sounds of opening, so later sound checks start from here.
        takeEffects();
        return layer;
    }
    static std::string text(DownLoadLayer* layer, const char* name) {
        return textOf(layer->getChildByName(name));
    }
    static bool isShown(DownLoadLayer* layer, const char* name) { return shown(layer->getChildByName(name)); }

    int finished_ = 0;
};

TEST_F(DownLoadLayerTest, MusicPresentChartMissingFetchesOnlyTheChart) {
    scratch_.write("mp3/5.mp3", "music");
    engine::RefPtr<DownLoadLayer> layer(open(5));
    EXPECT_TRUE(layer->isMusicDone());
    EXPECT_FALSE(layer->isChartDone());
    EXPECT_EQ(HttpDownLoadingHelper::getInstance()->getFileName(), "");  // no music request
    EXPECT_EQ(text(layer.get(), "mPercentLabel"), "Loading...0%");
    EXPECT_TRUE(isShown(layer.get(), "mPercentLabel"));
    EXPECT_FALSE(isShown(layer.get(), "mNoticeLabel"));
    EXPECT_FALSE(isShown(layer.get(), "mCloseBtn"));

    // Another song's chart arriving is not this one's.
    engine::NotificationCenter::getInstance()->postNotification(DownLoadLayer::kChartDoneName);
    // The notification names no song. The layer has to look for its own chart, and song/5.csv does
    // not exist yet, so it keeps waiting.
    EXPECT_EQ(finished_, 0);
    // This song's chart.
    scratch_.write("song/5.csv", "id,time,posX,type\n1,1000,256,1\n");
    engine::NotificationCenter::getInstance()->postNotification(DownLoadLayer::kChartDoneName);
    EXPECT_EQ(finished_, 1);
    EXPECT_EQ(layer->getParent(), nullptr);
    const std::vector<engine::AudioEvent> audio = engine::AudioEngine::getInstance()->takeEvents();
    EXPECT_EQ(effectsPlayed(audio), std::vector<std::string>{"mp3/btn.mp3"});
    // The music was preloaded for the play layer.
    bool preloaded = false;
    for (const engine::AudioEvent& e : audio) {
        preloaded |= e.op == "preloadMusic" && e.file == scratch_.file("mp3/5.mp3");
    }
    EXPECT_TRUE(preloaded);
}

TEST_F(DownLoadLayerTest, MusicMissingStartsWhenTheMusicArrives) {
    engine::RefPtr<DownLoadLayer> layer(open(6));  // chart not needed
    EXPECT_FALSE(layer->isMusicDone());
    EXPECT_TRUE(layer->isChartDone());
    EXPECT_EQ(HttpDownLoadingHelper::getInstance()->getFileName(), "6.mp3");
    // kDownloaded in both places means success. The chart is already done, so this completes the
    // song, although the test writes no music file.
    layer->updataDownLoadSuccess(HttpDownLoadingHelper::kDownloaded, HttpDownLoadingHelper::kDownloaded);
    EXPECT_EQ(finished_, 1);
    EXPECT_EQ(layer->getParent(), nullptr);
    // A late status changes nothing.
    layer->updataDownLoadSuccess(HttpDownLoadingHelper::kDownloaded, HttpDownLoadingHelper::kDownloaded);
    EXPECT_EQ(finished_, 1);
}

TEST_F(DownLoadLayerTest, ThePercentageOnlyRisesAndNeverShows100) {
    engine::RefPtr<DownLoadLayer> layer(open(6));
    const std::pair<float, const char*> steps[] = {{10.0f, "Loading...10%"},
                                                   {5.0f, "Loading...10%"},
                                                   {50.7f, "Loading...50%"},
                                                   {100.0f, "Loading...99%"}};
    // The steps share one layer and depend on their order: 5 changes nothing because 10 came
    // first, 50.7 is cut to 50 rather than rounded to 51, and 100 is held at 99.
    for (const auto& [percent, shownText] : steps) {
        layer->updateDownLoad(percent);
        EXPECT_EQ(text(layer.get(), "mPercentLabel"), shownText) << percent;
    }
    EXPECT_FLOAT_EQ(layer->getDisplayedPercent(), 99.0f);
}

TEST_F(DownLoadLayerTest, AFailureShowsItsTextAndTheCloseButton) {
    MultiLanguageManagerLabel* texts = MultiLanguageManagerLabel::getInstance();
    // The pair of codes picks the text: -3 with 6 or 22 has its own, while the other pairs here
    // get a general one that prints both numbers.
    const struct {
        int first, second;
        std::string text;
    } cases[] = {
        {-3, 6, texts->getNewString("code1")},
        {-3, 22, texts->getNewString("code2")},
        {-2, 0, "Download failed. Error -2/0"},
        {40, 4, "Download failed. Error 40/4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        engine::RefPtr<DownLoadLayer> layer(open(6));
        layer->updataDownLoadSuccess(c.first, c.second);
        EXPECT_FALSE(isShown(layer.get(), "mPercentLabel"));
        EXPECT_TRUE(isShown(layer.get(), "mNoticeLabel"));
        EXPECT_EQ(text(layer.get(), "mNoticeLabel"), c.text);
        EXPECT_TRUE(isShown(layer.get(), "mCloseBtn"));
        EXPECT_EQ(finished_, 0);
        layer->onClose();
    }
    // If the lookup gave back the bare key, the first row would compare key with key; this makes
    // sure a real text was found.
    EXPECT_NE(texts->getNewString("code1"), "code1");
}

TEST_F(DownLoadLayerTest, TheSlowNoticeShowsOnTheFirstTickBeyondFifteenSeconds) {
    scratch_.write("mp3/5.mp3", "music");  // only the chart, which never comes
    engine::RefPtr<DownLoadLayer> layer(open(5));
    step();
    stepSeconds(15.0);
    // Fifteen seconds is still within the limit; the notice needs more.
    EXPECT_NEAR(layer->getLoadTime(), 15.0f, 0.01f);
    EXPECT_FALSE(isShown(layer.get(), "mNoticeLabel"));
    EXPECT_FALSE(isShown(layer.get(), "mCloseBtn"));
    stepSeconds(1.0);
    EXPECT_TRUE(isShown(layer.get(), "mNoticeLabel"));
    EXPECT_EQ(text(layer.get(), "mNoticeLabel"), "Download speed is slow, please wait a moment!");
    EXPECT_FALSE(isShown(layer.get(), "mPercentLabel"));
    EXPECT_TRUE(isShown(layer.get(), "mCloseBtn"));
    stepSeconds(3.0);
    // 15 + 1 = 16, where 19 would mean that counting went on. A count per frame would have stopped
    // just above 15, so the time grows in steps of a second.
    EXPECT_NEAR(layer->getLoadTime(), 16.0f, 0.01f);  // the timer stopped
}

TEST_F(DownLoadLayerTest, CloseTwiceRemovesOnceWithOneSoundAndStartsNothing) {
    scratch_.write("mp3/5.mp3", "music");
    engine::RefPtr<DownLoadLayer> layer(open(5));
    layer->updataDownLoadSuccess(-3, 7);
    MySprite* close = dynamic_cast<MySprite*>(layer->getChildByName("mCloseBtn"));
    ASSERT_NE(close, nullptr);
    press(close);
    // The press has already removed the layer, so this second close must not play the button sound
    // again.
    layer->onClose();
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"mp3/btn.mp3"});
    EXPECT_EQ(finished_, 0);
    // Gone from the stage: the downloader no longer reports to it.
    scratch_.write("song/5.csv", "id,time,posX,type\n1,1000,256,1\n");
    engine::NotificationCenter::getInstance()->postNotification(DownLoadLayer::kChartDoneName);
    // Music and chart are now both there, and this notification would finish a layer still in the
    // scene, as in the first test.
    EXPECT_EQ(finished_, 0);
}

TEST_F(DownLoadLayerTest, ItTakesEveryTouchAndShowsTheSong) {
    int below = 0;
    countTouches(scene_, &below);
    engine::RefPtr<DownLoadLayer> layer(open(6));
    tap(engine::Vec2(360, 640));
    EXPECT_EQ(below, 0);
    engine::Node* panel = layer->getChildByName("mPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(textOf(panel->getChildByName("mTitle1")), "Song 6");
    EXPECT_EQ(textOf(panel->getChildByName("mAuthor")), "Artist 6");
    EXPECT_EQ(panel->getChildByName("mIcon")->inspectImage(), "song/88001.png");
    EXPECT_EQ(layer->getChildByName("mLoading")->getNumberOfRunningActions(), 1u);
}

}  // namespace

/*
 * Checks what GameData asks of the audio engine and how files in the writable directory decide it:
 * effects, previews, preloading, menu music and the need for a download. The audio engine records
 * its calls as events, and the tests read those instead of listening for sound. Reading the events
 * also empties the record, so each test discards old events before the call it examines. The last
 * test covers the background node that GameData adds to a scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameDataFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Node.h"

namespace {

using datatest::GameDataTest;
using datatest::ScopedFiles;
using engine::AudioEngine;
using engine::AudioEvent;

// The audio engine is one shared instance, so it is reset before and after each test to keep
// events and settings from leaking into the next one.
class SoundAndDownloads : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        AudioEngine::getInstance()->reset();
    }
    void TearDown() override {
        AudioEngine::getInstance()->reset();
        GameDataTest::TearDown();
    }

    // The events of one kind since the last call.
    static std::vector<AudioEvent> take(const std::string& op) {
        std::vector<AudioEvent> picked;
        for (const AudioEvent& e : AudioEngine::getInstance()->takeEvents()) {
            if (e.op == op) picked.push_back(e);
        }
        return picked;
    }
};

// Catalog fixture: 1004 (music id 1104, chart id 3004, files version 0) and
// 1005 (1105, 3005, version 1) are downloaded songs; the others ship.
TEST_F(SoundAndDownloads, WhichSongsNeedADownload) {
    GameData* data = startWithSongs();
    const struct {
        const char* files;  // below the writable directory, ';'-separated
        int song;
        bool need;
    } cases[] = {
        {"", 1001, false},              // shipped music, even with no file
        {"", 4242, false},              // unknown song
        {"", 1005, true},               // music missing
        {"mp3/1105.mp3", 1005, false},  // version 1: the chart is not asked for
        {"", 1004, true},               //
        {"mp3/1104.mp3", 1004, true},   // version 0 and no chart
        {"mp3/1104.mp3;song/3004.csv", 1004, false},
        {"song/3004.csv", 1004, true},              // chart without music
        {"mp3/1004.mp3;mp3/3004.mp3", 1004, true},  // other ids do not count
    };
    for (const auto& c : cases) {
        // The files last for one case only. The chart-without-music case relies on this: had
        // 1104.mp3 remained from the case before, no download would be needed.
        ScopedFiles written(writable, c.files);
        EXPECT_EQ(data->IsNeedDownLoad(c.song), c.need) << c.song << " with " << c.files;
    }
}

TEST_F(SoundAndDownloads, EffectsFollowTheSoundSwitch) {
    GameData* data = start();
    take("");
    data->playEffect("mp3/btn.mp3");
    data->playGunEffect("cv/gun-ak/c1.mp3");
    // The switch silences playEffect but not playGunEffect, so four calls leave three events.
    data->setIsVoiceEnable(false);
    data->playEffect("mp3/btn.mp3");
    data->playGunEffect("cv/gun-ak/c2.mp3");
    const std::vector<AudioEvent> effects = take("playEffect");
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[0].file, "mp3/btn.mp3");
    EXPECT_EQ(effects[1].file, "cv/gun-ak/c1.mp3");
    EXPECT_EQ(effects[2].file, "cv/gun-ak/c2.mp3");
    // The default passed here is true, so false can only come from a stored value.
    EXPECT_FALSE(store()->getBoolForKey("IsVoiceEnable", true));
}

TEST_F(SoundAndDownloads, PreviewsPlayWhenTheirFileIsThere) {
    GameData* data = startWithSongs();
    data->setBgmVolume(0.4f);
    take("");

    data->setCurShiTingId(2005);  // not downloaded: recorded, nothing plays
    EXPECT_EQ(data->getCurShiTingId(), 2005);
    EXPECT_TRUE(take("playMusic").empty());

    // A preview is stored under its id followed by "r", in the mp3 folder of the writable
    // directory.
    writable.write("mp3/2005r.mp3", "id3");
    data->setCurShiTingId(2005);
    std::vector<AudioEvent> music = AudioEngine::getInstance()->takeEvents();
    // Starting the music comes first and setting its volume second, with nothing else in between.
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[0].op, "playMusic");
    EXPECT_EQ(music[0].file, writable.file("mp3/2005r.mp3"));
    EXPECT_TRUE(music[0].loop);
    EXPECT_EQ(music[1].op, "musicVolume");
    // The float is widened to double on both sides. A plain 0.4 would fail, because 0.4f becomes
    // about 0.400000006.
    EXPECT_DOUBLE_EQ(music[1].value, 0.4f);

    // -1 means no preview: it is recorded like an id but starts no music.
    data->setCurShiTingId(-1);
    EXPECT_EQ(data->getCurShiTingId(), -1);
    EXPECT_TRUE(take("playMusic").empty());

    // These values are kept per id, apart from the current preview, and an id that was never set
    // reads as -1.
    EXPECT_EQ(data->getShiTingId(2005), -1);
    data->setShiTingId(2005, 22);
    data->setShiTingId(2004, 11);
    EXPECT_EQ(data->getShiTingId(2005), 22);
    EXPECT_EQ(data->getShiTingId(2004), 11);
    EXPECT_EQ(data->getShowDownLoadSongId(), -1);
    data->setShowDownLoadSongId(2005);
    EXPECT_EQ(data->getShowDownLoadSongId(), 2005);
}

TEST_F(SoundAndDownloads, FileDataCanBePreloaded) {
    GameData* data = start();
    take("");
    EXPECT_FALSE(data->isHaveFileData("1104.mp3", true));
    writable.write("mp3/1104.mp3", "id3");
    EXPECT_TRUE(data->isHaveFileData("1104.mp3", false));
    // Covers both calls so far: a missing file is not preloaded even when asked for, and a file
    // that is there is not preloaded unasked.
    EXPECT_TRUE(take("preloadMusic").empty());
    EXPECT_TRUE(data->isHaveFileData("1104.mp3", true));
    const std::vector<AudioEvent> preloads = take("preloadMusic");
    ASSERT_EQ(preloads.size(), 1u);
    EXPECT_EQ(preloads[0].file, writable.file("mp3/1104.mp3"));
}

TEST_F(SoundAndDownloads, MenuMusicOfTheLastSong) {
    GameData* data = startWithSongs();
    data->setBgmVolume(0.5f);
    const struct {
        int lastSong;
        const char* files;
        const char* plays;  // "" nothing
        bool loop;
    } cases[] = {
        {0, "", "", false},
        {1001, "", "cv/1001.mp3", false},                // shipped
        {1001, "mp3/1001r.mp3", "mp3/1001r.mp3", true},  // a preview wins
        {1004, "", "", false},                           // downloaded song, no file yet
        {1004, "mp3/1004.mp3", "mp3/1004.mp3", true},
    };
    for (const auto& c : cases) {
        ScopedFiles written(writable, c.files);
        data->setLastSong(c.lastSong);
        // Setting the volume and the last song may leave events too, so they are dropped just
        // before the call under test.
        take("");
        data->onPlayLastSong();
        const std::vector<AudioEvent> events = AudioEngine::getInstance()->takeEvents();
        std::vector<AudioEvent> plays;
        for (const AudioEvent& e : events) {
            if (e.op == "playMusic") plays.push_back(e);
        }
        if (c.plays[0] == '\0') {
            EXPECT_TRUE(plays.empty()) << c.lastSong << " " << c.files;
            // Also keeps the silent cases away from events.back(), which is undefined on an empty
            // vector.
            continue;
        }
        ASSERT_EQ(plays.size(), 1u) << c.lastSong << " " << c.files;
        // Shipped music is requested by its relative cv/ path, while downloaded files are
        // requested by their full path in the writable directory. The rfind call with position 0
        // is a prefix test.
        const std::string expected =
            std::string(c.plays).rfind("cv/", 0) == 0 ? c.plays : writable.file(c.plays);
        EXPECT_EQ(plays[0].file, expected);
        EXPECT_EQ(plays[0].loop, c.loop);
        // The volume has to be the last event, set after the music has started.
        EXPECT_EQ(events.back().op, "musicVolume");
        EXPECT_DOUBLE_EQ(events.back().value, 0.5);
    }
}

TEST_F(SoundAndDownloads, BackgroundIsAddedOnce) {
    GameData* data = start();
    files()->setSearchPaths({datatest::fixtureDir("catalog"), datatest::fixtureDir("menus")});
    engine::Node* parent = engine::Node::create();
    data->addBg(parent, true);
    // The second call finds the node named SongBg and adds nothing. Its false flag does not change
    // the existing node either: the global order below is still the -1 of the first call.
    data->addBg(parent, false);
    ASSERT_EQ(parent->getChildrenCount(), 1u);
    engine::Node* bg = parent->getChildByName("SongBg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getLocalZOrder(), -1);
    EXPECT_FLOAT_EQ(bg->getGlobalZOrder(), -1.0f);
    EXPECT_EQ(bg->getPosition(), engine::Vec2(360, 640));

    engine::Node* other = engine::Node::create();
    data->addBg(other, false);
    ASSERT_NE(other->getChildByName("SongBg"), nullptr);
    // With false the global order stays 0, so the flag alone decides whether the background is
    // moved to -1.
    EXPECT_FLOAT_EQ(other->getChildByName("SongBg")->getGlobalZOrder(), 0.0f);
}

}  // namespace

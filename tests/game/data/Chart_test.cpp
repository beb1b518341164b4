/*
 * Checks how GameData turns a song's CSV chart into BlockAttribute records and how it keeps them.
 * A request by name looks in the writable folder before the packaged charts, reads the rows, and
 * keeps a non-empty result for later requests. The tests therefore depend on order: a file written
 * after start() is seen only if that chart has not yet been loaded with notes. The records are
 * compared field by field with expected Note values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GameDataFixture.h"

namespace {

using datatest::GameDataTest;
using datatest::LogCapture;

class Chart : public GameDataTest {
protected:
    std::string searchFolder() const override { return "charts"; }
};

// Expected values in the argument order of BlockAttribute::create, which differs from the CSV
// column order. The units differ too: time is in seconds, and posX is the x column divided by 512.
struct Note {
    float posX, time, len, bpm, speed;
    std::string sound;
    float other;
};

// Stops at a size mismatch, since the loop indexes both lists with the same i. That ASSERT leaves
// only this helper; the calling test goes on.
void expectNotes(const std::vector<BlockAttribute*>& list, const std::vector<Note>& notes) {
    ASSERT_EQ(list.size(), notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        const BlockAttribute* b = list[i];
        const Note& n = notes[i];
        EXPECT_FLOAT_EQ(b->getBlockPosX(), n.posX) << i;
        EXPECT_FLOAT_EQ(b->getBlockNewTime(), n.time) << i;
        EXPECT_FLOAT_EQ(b->getBlockNewLen(), n.len) << i;
        EXPECT_FLOAT_EQ(b->getBlockBpm(), n.bpm) << i;
        EXPECT_FLOAT_EQ(b->getBlockSpeed(), n.speed) << i;
        EXPECT_EQ(b->getBlockSound(), n.sound) << i;
        EXPECT_FLOAT_EQ(b->getBlockOther(), n.other) << i;
    }
}

TEST_F(Chart, ReadsTheColumnsOfEveryRow) {
    LogCapture log;
    GameData* data = start();
    expectNotes(data->getBlockAttributeMap("100"), {
                                                       {0.5f, 1.5f, 1, 120, 1, "c1", 0},
                                                       {1.0f, 1.0005f, 2, 0, 0, "empty", 0},
                                                       {0.0f, 2.0f, 3, 120, 1.5f, "c99", 4},
                                                       {0.5f, 2.5f, 5, 120, 1, "", -1},
                                                       {0.5f, 3.0f, 0, 0, 0, "", 0},
                                                   });
    EXPECT_EQ(log.count("Cur Song Count = 5"), 1);
}

TEST_F(Chart, BlockAttributeFactorySetsTheValuesInOrder) {
    expectNotes({BlockAttribute::create(0.25f, 2.0f, 3.0f, 128.0f, 1.5f, "c7", 4.0f)},
                {{0.25f, 2.0f, 3.0f, 128.0f, 1.5f, "c7", 4.0f}});
}

TEST_F(Chart, DownloadedChartComesFirst) {
    GameData* data = start();
    expectNotes(data->getBlockAttributeMap("103"), {{0.0f, 1.0f, 1, 120, 1, "packaged", 0}});

    // In these rows 500 ms becomes 0.5 s, x 128 becomes 128 / 512 = 0.25, and the type column 2
    // becomes the length 2.
    writable.write("song/104.csv", "h\n1,500,128,2,downloaded,0,90,1\n");
    writable.write("song/105.csv", "h\n1,500,128,2,downloaded,0,90,1\n");
    GameData* fresh = start();
    // 105 exists only in the writable folder; 103 only packaged.
    expectNotes(fresh->getBlockAttributeMap("105"), {{0.25f, 0.5f, 2, 90, 1, "downloaded", 0}});
    // Written before fresh is first asked for 103, so the lookup finds this copy ahead of the
    // packaged one. The read of 103 above belongs to the earlier start().
    writable.write("song/103.csv", "h\n1,750,384,1,mine,0,60,2\n");
    expectNotes(fresh->getBlockAttributeMap("103"), {{0.75f, 0.75f, 1, 60, 2, "mine", 0}});
}

TEST_F(Chart, ALoadedChartIsReadOnce) {
    GameData* data = start();
    writable.write("song/200.csv", "h\n1,1000,0,1,c1,0,120,1\n2,2000,0,1,c2,0,120,1\n");
    const std::vector<BlockAttribute*> first = data->getBlockAttributeMap("200");
    ASSERT_EQ(first.size(), 2u);
    // With the file gone, the second request can succeed only from memory.
    std::remove(writable.file("song/200.csv").c_str());
    const std::vector<BlockAttribute*> second = data->getBlockAttributeMap("200");
    EXPECT_EQ(second, first);  // the same records, not a re-read
}

TEST_F(Chart, AnEmptyChartIsTriedAgainOnEveryRequest) {
    LogCapture log;
    GameData* data = start();
    EXPECT_TRUE(data->getBlockAttributeMap("101").empty());  // header only
    EXPECT_EQ(log.count("Cur Song Count = 0"), 1);
    EXPECT_TRUE(data->getBlockAttributeMap("missing").empty());

    // The empty result for 101 was not kept, so the next request searches again and finds this
    // file before the one that holds only a header.
    writable.write("song/101.csv", "h\n1,1000,0,1,c1,0,120,1\n");
    EXPECT_EQ(data->getBlockAttributeMap("101").size(), 1u);
}

TEST_F(Chart, LoadSongCachesItsResult) {
    GameData* data = start();
    const std::vector<BlockAttribute*> loaded = data->loadSong("100");
    ASSERT_EQ(loaded.size(), 5u);
    EXPECT_EQ(data->getBlockAttributeMap("100"), loaded);
    // Records handed out earlier stay valid when an entry is replaced.
    data->setBlockAttributeMap("100", {});
    EXPECT_EQ(loaded[0]->getBlockSound(), "c1");
    engine::AutoreleasePool::getInstance()->clear();
    // The vector holds raw pointers and keeps nothing alive, so this read after the pool is
    // emptied needs the records to be owned elsewhere.
    EXPECT_EQ(loaded[4]->getBlockNewTime(), 3.0f);
}

TEST_F(Chart, MalformedChartsNeverBreakTheLoader) {
    LogCapture log;
    GameData* data = start();
    // Non-numbers read as 0, non-finite numbers as 0; a negative time and an
    // absurd position refuse their row.
    expectNotes(data->getBlockAttributeMap("102"), {
                                                       {0.5f, 0.0f, 0, 0, 0, "", 0},
                                                       {0.0f, 0.0f, 0, 0, 0, "c1", 0},
                                                   });
    EXPECT_EQ(log.count("Chart 102: row 3 refused: time out of range"), 1);

    std::string garbage;
    // 7919 is odd, so the sequence runs through all 256 byte values, NUL included, and is the same
    // on every run.
    for (int i = 0; i < 50000; ++i) garbage.push_back(static_cast<char>((i * 7919 + 1) % 256));
    const struct {
        const char* name;
        // Built with an explicit length for 301: without the 24 the string would end at the NUL
        // and the second row would never reach the file.
        std::string bytes;
    } files[] = {
        {"300", garbage},
        {"301", std::string("h\n1,1000,\0,1\n2,2000,0,1\n", 24)},  // stops at the NUL
        {"302", "h\n1,100" + std::string(200000, '0')},            // absurd number
        {"303", "h\n" + std::string(100000, ',') + "\n"},          // absurdly wide row
    };
    for (const auto& f : files) {
        writable.write(std::string("song/") + f.name + ".csv", f.bytes);
        const std::vector<BlockAttribute*> list = data->getBlockAttributeMap(f.name);
        for (const BlockAttribute* b : list) ASSERT_NE(b, nullptr);
    }
    // The first row of 301 survives with the fields before the NUL. These requests repeat names
    // already loaded in the loop, so they are answered from the cache.
    EXPECT_EQ(data->getBlockAttributeMap("301").size(), 1u);
    EXPECT_EQ(data->getBlockAttributeMap("302")[0]->getBlockNewTime(), 0.0f);  // infinite: 0
    EXPECT_EQ(data->getBlockAttributeMap("303").size(), 1u);
}

}  // namespace

/*
 * Checks which file names count as unfinished downloads, and that a sweep deletes such files below
 * the download folders and nothing else. The first test pins the name rule alone; the second
 * sweeps a scratch tree, then sweeps it again to show that a clean tree gives zero.
 */
#include "Classes/net/InterruptedDownloads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "NetTestEnv.h"

namespace {

namespace fs = std::filesystem;

TEST(InterruptedDownloadsTest, KnowsTheTemporaryNamesOfBothWriters) {
    // Six letters or digits stand next to tmp, before or after it, behind a non-empty stem.
    for (const char* name :
         {"88105.mp3.a1B2c3.tmp", "88105r.mp3.XXXXXX.tmp", "song_list.csv.tmp.Zz09aa", "x.000000.tmp"}) {
        EXPECT_TRUE(InterruptedDownloads::isTemporaryName(name)) << name;
    }
    // Near misses: .a1B2c3.tmp has no stem, a.a1B2c.tmp has five characters and a.a1-2c3.tmp
    // contains a dash.
    for (const char* name : {"88105.mp3", "88105.csv", ".a1B2c3.tmp", "a.a1B2c.tmp", "a.a1B2c3_tmp",
                             "a.a1-2c3.tmp", "a.tmp.a1B2c", "a.tmp", "tmp", ""}) {
        EXPECT_FALSE(InterruptedDownloads::isTemporaryName(name)) << name;
    }
}

TEST(InterruptedDownloadsTest, RemovesLeftoversOfTheDownloadFoldersOnly) {
    gametest::LogCapture log;
    gametest::ScratchDir dir("leftovers");
    ASSERT_TRUE(dir.made());
    dir.write("mp3/88105.mp3", "whole");
    dir.write("mp3/88105.mp3.Ab12Cd.tmp", "part");
    dir.write("mp3/88105r.mp3.Zz99Yy.tmp", "part");
    dir.write("song/88105.csv.q1w2e3.tmp", "part");
    dir.write("song/english/song_list.csv.tmp.a1a1a1", "part");
    dir.write("song/english/song_list.csv", "list");
    // The name fits the pattern, but the file lies outside mp3 and song, so it must survive.
    dir.write("settings.db.tmp.a1b2c3", "not a download");
    gametest::ScratchDir outside("outside");
    outside.write("x.mp3.a1b2c3.tmp", "elsewhere");
    std::error_code ec;
    // A sweep that followed this link would delete a file outside the tree.
    fs::create_directory_symlink(outside.dir(), dir.file("mp3/linked"), ec);
    ASSERT_FALSE(ec) << ec.message();

    // Two files from mp3 and two from song, one of those in a subfolder.
    EXPECT_EQ(InterruptedDownloads::removeIn(dir.path()), 4);
    EXPECT_EQ(
        nettest::listFiles(dir.dir()),
        (std::vector<std::string>{"mp3/88105.mp3", "settings.db.tmp.a1b2c3", "song/english/song_list.csv"}));
    EXPECT_TRUE(fs::exists(outside.file("x.mp3.a1b2c3.tmp")));
    EXPECT_EQ(log.count("interrupted downloads"), 1);

    // Removing nothing, or finding no folder, returns 0 and adds no log line.
    EXPECT_EQ(InterruptedDownloads::removeIn(dir.path()), 0);
    EXPECT_EQ(InterruptedDownloads::removeIn(dir.file("missing/")), 0);
    EXPECT_EQ(log.count("interrupted downloads"), 1);
}

}  // namespace

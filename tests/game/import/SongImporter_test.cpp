/*
 * Runs the importer on real files in scratch directories and checks what it leaves on disk. An
 * import reads a music file, refuses it with a reason or writes a chart, links to the music and an
 * entry in the song table. The song's identity comes from the content of the file: copies and
 * moved files lead back to the same song, while new content at a known path replaces the old one.
 * Tests load the table afresh from disk, so they see what was saved and not what the importer
 * holds in memory.
 */
#include "Classes/import/SongImporter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/game/import/AudioFixtures.h"
#include "tests/support/GameTestEnv.h"

namespace {

namespace fs = std::filesystem;
using importtest::clickTrack;
using importtest::readBytes;
using importtest::writeWav;

// A low rate keeps the files small and the imports quick: 24 s are 264600 samples.
constexpr int kRate = 11025;

// Every regular file below a directory (links count as files).
std::vector<std::string> filesBelow(const std::string& dir) {
    // The error code keeps a directory that does not exist from throwing; the iterator then equals
    // the end and the list is empty.
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         ++it) {
        if (!it->is_directory()) out.push_back(it->path().string());
    }
    return out;
}

// Each test gets an empty music folder and an empty data folder, so files the importer writes can
// be told apart from the player's.
class SongImporterTest : public ::testing::Test {
protected:
    gametest::ScratchDir music_{"music"};
    gametest::ScratchDir data_{"data"};
    // Built from data_'s path, so it must stay declared after data_: members are initialised in
    // the order of declaration.
    SongImporter importer_{data_.path()};

    // Writes a click track and returns its path. The default 24 s lie above the 20 s an import
    // needs, and the same arguments give the same samples, so two tracks meant as different music
    // need another length or BPM.
    std::string clicks(const std::string& name, double seconds = 24.0, double bpm = 120.0) {
        const std::string path = music_.file(name);
        EXPECT_TRUE(writeWav(path, clickTrack(seconds, bpm, kRate), kRate));
        return path;
    }
};

// Checks a plain import from end to end: the returned song, the chart, the links and the saved
// table.
TEST_F(SongImporterTest, ImportsAMusicFileAsAPlayableSong) {
    const std::string path = clicks("My Beat.wav");
    const ImportResult r = importer_.importFile(path);
    ASSERT_TRUE(r.ok()) << importErrorMessage(r.error);
    EXPECT_FALSE(r.existing);
    EXPECT_GE(r.song.id, OwnSongTable::kFirstId);
    EXPECT_EQ(r.song.title, "My Beat");  // no tags: the file's name
    EXPECT_EQ(r.song.bpm, 120);
    // A loose lower limit: 24 s at 120 BPM hold 47 clicks, from 0.5 s to 23.5 s.
    EXPECT_GT(r.song.notes, 20);
    // The stored path is the canonical one, so the comparison must resolve links in the scratch
    // path too.
    EXPECT_EQ(r.song.sourcePath, fs::canonical(path).string());

    const std::string chart = readBytes(importer_.chartPath(r.song.id));
    // rfind with position 0 only matches at the very start, so this tests that the chart begins
    // with the header line.
    EXPECT_EQ(chart.rfind("id,time,posX,type,sound,other,bpm,speed\n", 0), 0u);
    // The music and its preview are links to the player's file.
    EXPECT_EQ(readBytes(importer_.musicPath(r.song.id)), readBytes(path));
    EXPECT_TRUE(fs::is_symlink(importer_.previewPath(r.song.id)));
    EXPECT_FALSE(importer_.isMissing(r.song));

    OwnSongTable table;
    ASSERT_TRUE(table.load(importer_.tablePath()));
    ASSERT_EQ(table.songs().size(), 1u);
    EXPECT_EQ(table.songs()[0].id, r.song.id);
    EXPECT_EQ(table.songs()[0].fingerprint, r.song.fingerprint);
}

// Tags win over the file name. The double quotes in the title come back as single ones, as the
// table cleans its text.
TEST_F(SongImporterTest, TakesTitleAndArtistFromTheTags) {
    const std::string path = music_.file("track01.flac");
    ASSERT_TRUE(importtest::writeSound(path, clickTrack(24.0, 100.0, kRate), kRate,
                                       SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, "Midnight \"Run\"", "DJ Test"));
    const ImportResult r = importer_.importFile(path);
    ASSERT_TRUE(r.ok()) << importErrorMessage(r.error);
    EXPECT_EQ(r.song.title, "Midnight 'Run'");
    EXPECT_EQ(r.song.artist, "DJ Test");
    EXPECT_EQ(r.song.bpm, 100);
}

// Each case is built to fail for one reason only, and the data folder must still be empty after
// it. All cases share one importer, so a file left by one would also fail those that follow.
TEST_F(SongImporterTest, RefusesBadInputWithAReasonAndWritesNothing) {
    // 25 s at 8000 Hz, long enough to pass the length check, so that only the silence is left to
    // object to.
    std::vector<float> silence(static_cast<size_t>(25 * 8000), 0.0f);
    // 1210 s at 1000 Hz, ten seconds over 20 minutes. The low rate and 8-bit samples keep the file
    // near 1.2 MB, and the level above zero keeps it from being silence.
    std::vector<float> longQuiet(static_cast<size_t>(1210 * 1000), 0.01f);
    const std::string cutMp3 = music_.file("cut.mp3");
    // Keeps the first 60 % of the bytes: the start is still valid MP3, but the end is gone.
    importtest::cutCopy(gametest::resourcesDir() + "cv/88902.mp3", cutMp3, 0.6);
    // The lambdas write their files while this array is being built, so all sources exist before
    // the first import except gone.ogg, which is never created.
    const struct {
        const char* what;
        std::string path;
        ImportError expected;
    } cases[] = {
        {"not audio", music_.write("notes.mp3", "this is a text file, not music\n"), ImportError::NotAudio},
        {"truncated", cutMp3, ImportError::Truncated},
        {"silent",
         [&] {
             const std::string p = music_.file("silence.wav");
             EXPECT_TRUE(writeWav(p, silence, 8000));
             return p;
         }(),
         ImportError::Silent},
        {"shorter than 20 s", clicks("short.wav", 12.0), ImportError::TooShort},
        {"longer than 20 minutes",
         [&] {
             const std::string p = music_.file("long.wav");
             EXPECT_TRUE(importtest::writeSound(p, longQuiet, 1000, SF_FORMAT_WAV | SF_FORMAT_PCM_U8));
             return p;
         }(),
         ImportError::TooLong},
        {"no onsets",
         [&] {
             const std::string p = music_.file("hum.wav");
             EXPECT_TRUE(writeWav(p, importtest::tone(25.0, 220.0, 8000), 8000));
             return p;
         }(),
         ImportError::NoOnsets},
        {"missing", music_.file("gone.ogg"), ImportError::FileMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportResult r = importer_.importFile(c.path);
        EXPECT_EQ(r.error, c.expected) << importErrorMessage(r.error);
        EXPECT_STRNE(importErrorMessage(r.error), "");
        // Checked after every case, so a refusal must clean up or write nothing in the first
        // place.
        EXPECT_TRUE(filesBelow(data_.dir()).empty());
    }
}

// Neither the same path nor a copy under another name may add a second song, and the first chart
// must stay as it was.
TEST_F(SongImporterTest, TheSameMusicAgainIsTheSongAlreadyThere) {
    const std::string path = clicks("beat.wav");
    const ImportResult first = importer_.importFile(path);
    ASSERT_TRUE(first.ok());
    const std::string chart = readBytes(importer_.chartPath(first.song.id));

    const ImportResult again = importer_.importFile(path);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.existing);
    EXPECT_EQ(again.song.id, first.song.id);

    // A copy elsewhere is the same music too.
    const std::string copy = music_.file("copy of beat.wav");
    fs::copy_file(path, copy);
    // The copy has another path but the same bytes, so it gives the same fingerprint.
    const ImportResult copied = importer_.importFile(copy);
    EXPECT_TRUE(copied.existing);
    EXPECT_EQ(copied.song.id, first.song.id);

    OwnSongTable table;
    ASSERT_TRUE(table.load(importer_.tablePath()));
    EXPECT_EQ(table.songs().size(), 1u);
    EXPECT_EQ(readBytes(importer_.chartPath(first.song.id)), chart);
}

// A moved file is lost until it is imported from its new place; then the existing entry takes the
// new path and keeps its ID.
TEST_F(SongImporterTest, MusicGoneAfterImportShowsAsMissingUntilFoundAgain) {
    const std::string path = clicks("beat.wav");
    const ImportResult r = importer_.importFile(path);
    ASSERT_TRUE(r.ok());
    const std::string moved = music_.file("moved/beat.wav");
    // rename does not create directories, so the target folder must exist first.
    fs::create_directories(fs::path(moved).parent_path());
    fs::rename(path, moved);
    EXPECT_TRUE(importer_.isMissing(r.song));

    // Importing it from its new place finds the song and follows the file.
    const ImportResult found = importer_.importFile(moved);
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found.existing);
    EXPECT_EQ(found.song.id, r.song.id);
    // Looks at the returned song, since r.song is a copy from before the move and still names the
    // old path.
    EXPECT_EQ(found.song.sourcePath, fs::canonical(moved).string());
    EXPECT_FALSE(importer_.isMissing(found.song));
}

// One path stands for one song: when its content changes, importing it drops the old entry and
// chart instead of keeping both.
TEST_F(SongImporterTest, NewMusicAtAnImportedPathReplacesThatSong) {
    const std::string path = clicks("beat.wav", 24.0, 120.0);
    const ImportResult old = importer_.importFile(path);
    ASSERT_TRUE(old.ok());
    // Overwrites the file with a longer track at another BPM, so size and content both differ from
    // what the old entry recorded.
    ASSERT_TRUE(writeWav(path, clickTrack(30.0, 90.0, kRate), kRate));
    EXPECT_TRUE(importer_.isMissing(old.song));  // the file changed under the link

    const ImportResult now = importer_.importFile(path);
    ASSERT_TRUE(now.ok());
    EXPECT_FALSE(now.existing);
    // The ID follows the content, so new music gets another one even at the same path.
    EXPECT_NE(now.song.id, old.song.id);
    EXPECT_EQ(now.song.bpm, 90);
    EXPECT_FALSE(fs::exists(importer_.chartPath(old.song.id)));
    OwnSongTable table;
    ASSERT_TRUE(table.load(importer_.tablePath()));
    // A single entry shows that the old song was replaced, not joined by the new one.
    ASSERT_EQ(table.songs().size(), 1u);
    EXPECT_EQ(table.songs()[0].id, now.song.id);
}

// Removal deletes what the import made, that is the chart, the links and the table entry, but
// never the file they came from.
TEST_F(SongImporterTest, RemovingForgetsTheSongButKeepsThePlayersFile) {
    const std::string path = clicks("beat.wav");
    const ImportResult r = importer_.importFile(path);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(importer_.remove(r.song.id));
    EXPECT_FALSE(importer_.remove(r.song.id));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(importer_.chartPath(r.song.id)));
    // symlink_status looks at the link itself. A plain exists would follow it and report a
    // dangling link as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(importer_.musicPath(r.song.id))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(importer_.previewPath(r.song.id))));
    OwnSongTable table;
    ASSERT_TRUE(table.load(importer_.tablePath()));
    EXPECT_TRUE(table.songs().empty());

    // Imported again, it comes back under the same ID (and its stored results).
    const ImportResult back = importer_.importFile(path);
    ASSERT_TRUE(back.ok());
    // The ID is worked out from the fingerprint again, so nothing about the removed song has to be
    // remembered.
    EXPECT_EQ(back.song.id, r.song.id);
}

// The limit applies to new songs only: one that is already in the table is still recognised when
// the table is full.
TEST_F(SongImporterTest, AFullListTakesNoNewSong) {
    const std::string known = clicks("known.wav");
    ASSERT_TRUE(importer_.importFile(known).ok());
    OwnSongTable table;
    ASSERT_TRUE(table.load(importer_.tablePath()));
    // Starts at 1 because the known song already takes one place; after the loop the table holds
    // kMaxOwnSongs entries.
    for (int i = 1; i < OwnSongTable::kMaxOwnSongs; ++i) {
        OwnSong s;
        // The fillers need differing IDs and fingerprints, or they would not count as separate
        // songs.
        s.id = OwnSongTable::kFirstId + 500000 + i;
        s.title = "Filler";
        s.fingerprint = "f" + std::to_string(i);
        table.put(s);
    }
    // Saved where the importer keeps its table, so the next import must read the file again to see
    // that it is full.
    ASSERT_TRUE(table.save(importer_.tablePath()));
    EXPECT_EQ(importer_.importFile(clicks("new.wav", 24.0, 140.0)).error, ImportError::LibraryFull);
    EXPECT_TRUE(importer_.importFile(known).existing);
}

// Imports one file into two separate data folders. Nothing in the chart may depend on the folder,
// the time or chance.
TEST_F(SongImporterTest, TheSameFileGivesTheSameChartByteForByte) {
    const std::string path = gametest::resourcesDir() + "cv/88902.mp3";
    gametest::ScratchDir other("data2");
    const ImportResult a = importer_.importFile(path);
    const ImportResult b = SongImporter(other.path()).importFile(path);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.song.id, b.song.id);
    const std::string chart = readBytes(importer_.chartPath(a.song.id));
    EXPECT_FALSE(chart.empty());
    // The importer made here serves only to work out the path; the chart was written by the
    // earlier one on the same folder.
    EXPECT_EQ(chart, readBytes(SongImporter(other.path()).chartPath(b.song.id)));
    // The tables are compared by length only, while the charts must match in every byte.
    EXPECT_EQ(readBytes(importer_.tablePath()).size(),
              readBytes(SongImporter(other.path()).tablePath()).size());
}

}  // namespace

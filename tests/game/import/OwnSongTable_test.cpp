/*
 * Checks the table of imported songs, which is kept as text in the same column layout as the
 * packaged catalog. Songs go in through put, become text through toText or a file through save,
 * and come back through parse or load. The catalog's own CSV reader must also understand that
 * text. IDs come from the fingerprint and lie in a range that starts at kFirstId, and rows with
 * IDs outside it are ignored when parsing.
 */
#include "Classes/import/OwnSongTable.h"

#include <gtest/gtest.h>

#include "Classes/data/GCCsvHelper.h"
#include "tests/support/GameTestEnv.h"

namespace {

// A song with every field filled, so a lost or swapped column shows. The comma in the artist tests
// quoting, and all songs made here share one fingerprint and differ by ID.
OwnSong song(int id, const std::string& title, const std::string& path) {
    OwnSong s;
    s.id = id;
    s.title = title;
    s.artist = "Artist, with comma";
    s.bpm = 128;
    s.notes = 321;
    s.difficulty = 2;
    s.background = 3;
    s.sourcePath = path;
    s.fingerprint = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    // Above 4294967296, so a size squeezed into 32 bits anywhere on the way would come back wrong.
    s.sourceSize = 5000000000LL;
    return s;
}

// The paths hold what could break a row of text: commas, quotes, a percent sign, letters beyond
// ASCII and a line break inside a field.
TEST(OwnSongTable, RoundTripsEveryFieldAndAnyPath) {
    const std::string paths[] = {
        "/home/me/Music/plain.mp3",
        "/home/me/Music/with, comma and \"quotes\".flac",
        "/home/me/Musik/Grüße 100%.ogg",
        "/tmp/line\nbreak.wav",
    };
    OwnSongTable table;
    int id = OwnSongTable::kFirstId;
    for (const std::string& p : paths) {
        // Each song needs its own ID, as parse keeps only the first row of a repeated one.
        table.put(song(id, "Title " + std::to_string(id), p));
        ++id;
    }
    const std::vector<OwnSong> back = OwnSongTable::parse(table.toText());
    ASSERT_EQ(back.size(), std::size(paths));
    for (size_t i = 0; i < back.size(); ++i) {
        // Compares by position, so the order of the songs must survive as well.
        const OwnSong& a = table.songs()[i];
        const OwnSong& b = back[i];
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.title, a.title);
        EXPECT_EQ(b.artist, a.artist);
        EXPECT_EQ(b.bpm, a.bpm);
        EXPECT_EQ(b.notes, a.notes);
        EXPECT_EQ(b.difficulty, a.difficulty);
        EXPECT_EQ(b.background, a.background);
        EXPECT_EQ(b.sourcePath, a.sourcePath);
        EXPECT_EQ(b.fingerprint, a.fingerprint);
        EXPECT_EQ(b.sourceSize, a.sourceSize);
    }
}

// Parses the text with GCCsvHelper as the catalog is parsed and checks the columns the game reads.
// The ID appears in several of them because music and chart files are named after it.
TEST(OwnSongTable, IsASongListTheCatalogReads) {
    OwnSongTable table;
    table.put(song(OwnSongTable::kFirstId + 5, "Glow", "/music/glow.mp3"));
    const std::string text = table.toText();
    GCCsvHelper csv;
    csv.parseText(text.data(), text.size(), "table");
    // The header and one song.
    ASSERT_EQ(csv.getRowCount(), 2);
    const struct {
        int column;
        const char* value;
    } expected[] = {
        {1, "1000005"},  {2, "Glow"},    {3, "1000005"},
        {4, "1000005"},  {5, "1000005"}, {6, "0"},
        {8, "128"},      {9, "1000005"}, {10, "Artist, with comma"},
        {12, "2"},       {13, "0"},      {14, "1"},
        {19, "1"},       {21, "2"},      {22, "3"},
        {23, "diamond"}, {25, "0"},      {27, "0"},
    };
    for (const auto& e : expected) EXPECT_STREQ(csv.getData(1, e.column), e.value) << "column " << e.column;
}

// The first row's ID lies below the own range, the third repeats the second's, and the last has no
// number as its ID. Only "First" remains, so on a repeated ID the earlier row wins. That row has
// just four fields, so a short row is accepted.
TEST(OwnSongTable, SkipsRowsOutsideTheOwnRangeAndRepeatedIds) {
    const std::string text =
        "header\n"
        "1,88316,\"Catalog song\",88316\n"
        "2,1000001,\"First\",1000001\n"
        "3,1000001,\"Again\",1000001\n"
        "4,abc,\"Broken\"\n";
    const std::vector<OwnSong> songs = OwnSongTable::parse(text);
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].title, "First");
}

// The first eight hex digits choose the place in the range: 00000010 is 16, which gives kFirstId +
// 16. Both fingerprints start alike, so once the first song is in the table, the second moves on
// to the next ID. The first still gets its own ID, because the song holding it has the same
// fingerprint.
TEST(OwnSongTable, IdsFollowTheFingerprintAndStepPastTakenOnes) {
    OwnSongTable table;
    const std::string a = "00000010aaaa", b = "00000010bbbb";
    const int idA = table.idFor(a);
    EXPECT_EQ(idA, OwnSongTable::kFirstId + 16);
    EXPECT_EQ(table.idFor(a), idA);  // no state: the same fingerprint, the same ID
    OwnSong first = song(idA, "A", "/a.mp3");
    first.fingerprint = a;
    table.put(first);
    EXPECT_EQ(table.idFor(a), idA);
    EXPECT_EQ(table.idFor(b), idA + 1);  // same place in the range, taken
    // A value beyond the range wraps around by the remainder, so the ID stays below kFirstId +
    // kIdCount.
    EXPECT_EQ(table.idFor("ffffffff"),
              OwnSongTable::kFirstId + static_cast<int>(0xffffffffu % OwnSongTable::kIdCount));
}

// Runs of spaces become one, and spaces at the ends go. Double quotes turn into single ones, and
// tabs and line breaks into spaces. Valid UTF-8 stays, but the lone byte e9 is not valid UTF-8 and
// is dropped. Long text is cut to kMaxTextChars.
TEST(OwnSongTable, CleansTitles) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"  Neon   Nights ", "Neon Nights"},
        {"Say \"Hi\"", "Say 'Hi'"},
        {"Tab\tand\nnewline", "Tab and newline"},
        {"Caf\xc3\xa9 \xe2\x99\xaa", "Caf\xc3\xa9 \xe2\x99\xaa"},
        {"Latin-1 caf\xe9", "Latin-1 caf"},
        {std::string(100, 'x'), std::string(OwnSongTable::kMaxTextChars, 'x')},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(OwnSongTable::cleanText(c.in), c.out) << c.in;
}

TEST(OwnSongTable, SavesAtomicallyAndLoadsBack) {
    gametest::ScratchDir dir("owntable");
    const std::string path = dir.file(OwnSongTable::kFileName);
    OwnSongTable empty;
    // Loading succeeds without a file, so a first start needs no special case.
    EXPECT_TRUE(empty.load(path));  // no file yet: an empty table
    EXPECT_TRUE(empty.songs().empty());

    OwnSongTable table;
    table.put(song(OwnSongTable::kFirstId, "One", "/one.mp3"));
    ASSERT_TRUE(table.save(path));
    // No temporary file may be left beside the table after a save.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    OwnSongTable again;
    ASSERT_TRUE(again.load(path));
    ASSERT_EQ(again.songs().size(), 1u);
    // The result tells whether the ID was there, so the second call returns false.
    EXPECT_TRUE(again.remove(OwnSongTable::kFirstId));
    EXPECT_FALSE(again.remove(OwnSongTable::kFirstId));
}

}  // namespace

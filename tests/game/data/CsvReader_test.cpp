/*
 * Checks the CSV reader on fixture files, scratch files and bare strings. Whole files go through
 * openAndResolveFile, which fills rows, and getData then reads single cells. The splitting steps
 * are also tested alone: rowSplit drops blank lines, fieldSplit handles quotes and separators
 * within one line, and split cuts plain text and keeps empty pieces. Damaged input must still give
 * a usable table, and an unclosed quote is logged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/data/GCCsvHelper.h"
#include "DataTestSupport.h"

namespace {

using datatest::fixtureDir;
using datatest::LogCapture;
using datatest::ScratchDir;
using Rows = std::vector<std::vector<std::string>>;

Rows parseFile(const std::string& path) {
    GCCsvHelper csv;
    EXPECT_TRUE(csv.openAndResolveFile(path.c_str())) << path;
    return csv.rows;
}

std::vector<std::string> fieldsOf(const std::string& line) {
    GCCsvHelper csv;
    std::vector<std::string> fields;
    csv.fieldSplit(fields, line);
    return fields;
}

// The fixture holds quoting, an empty middle field, a short row, blank lines
// (first, middle, last), an unclosed quote and a trailing separator.
const Rows kMixedRows = {
    {"name", "value", "note"},
    {"Big Band", "7", "plain"},
    {"a,b", "8", "quoted, comma"},
    {"x", "", "z"},
    {"short"},
    {"ab"},
    {"last", "1", ""},
};

TEST(CsvReader, ReadsQuotingBlankLinesAndShortRows) {
    LogCapture log;
    EXPECT_EQ(parseFile(fixtureDir("csv/mixed_lf.csv")), kMixedRows);
    // The line with the unclosed quote is logged, yet its text is still kept as the field ab. The
    // message is matched exactly as logged, spelling included.
    EXPECT_EQ(log.count("resoleve the line error: no pair quote, line:\"ab, field:ab, start index:0"), 1);
}

TEST(CsvReader, CrLfFileReadsLikeLfFile) {
    LogCapture log;
    EXPECT_EQ(parseFile(fixtureDir("csv/mixed_crlf.csv")), kMixedRows);
}

TEST(CsvReader, GetDataAnswersEmptyOutsideTheTable) {
    GCCsvHelper csv;
    ASSERT_TRUE(csv.openAndResolveFile(fixtureDir("csv/mixed_lf.csv").c_str()));
    EXPECT_EQ(csv.maxColumnCount, 3);
    EXPECT_STREQ(csv.getData(1, 0), "Big Band");
    EXPECT_STREQ(csv.getData(2, 2), "quoted, comma");
    EXPECT_STREQ(csv.getData(4, 0), "short");
    EXPECT_STREQ(csv.getData(4, 1), "");  // short row
    EXPECT_STREQ(csv.getData(1, 3), "");  // beyond maxColumnCount
    EXPECT_STREQ(csv.getData(7, 0), "");  // beyond the rows
    // The largest unsigned values catch a bounds check that wraps: in 32 bits, 0xffffffff + 1 is
    // 0, which would pass as a small index.
    EXPECT_STREQ(csv.getData(0xffffffffu, 0xffffffffu), "");
}

TEST(CsvReader, MaxColumnCountOnlyGrowsAndReopenClearsRows) {
    ScratchDir dir;
    const std::string wide = dir.write("wide.csv", "a,b,c,d,e\n");
    const std::string narrow = dir.write("narrow.csv", "a,b\nc\n");
    GCCsvHelper csv;
    ASSERT_TRUE(csv.openAndResolveFile(wide.c_str()));
    ASSERT_TRUE(csv.openAndResolveFile(narrow.c_str()));
    EXPECT_EQ(csv.rows, (Rows{{"a", "b"}, {"c"}}));
    // The 5 still comes from wide.csv: the second open replaces rows but does not lower the count.
    EXPECT_EQ(csv.maxColumnCount, 5);
    // Column 4 is below maxColumnCount, but row 0 now has two fields, so getData must also check
    // the length of the row itself.
    EXPECT_STREQ(csv.getData(0, 4), "");
}

TEST(CsvReader, FieldSplitTable) {
    LogCapture log;
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    };
    // A separator at the end opens one more, empty field, so "1,2," gives three, while an empty
    // line gives none. A carriage return at the end is dropped, and an unclosed quote takes the
    // rest of the line.
    const Case cases[] = {
        {"1,2,3", {"1", "2", "3"}},
        {"1,2,", {"1", "2", ""}},
        {",,", {"", "", ""}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"a,b\"", {"a,b"}},
        {"\"\",x", {"", "x"}},
        {" padded , x ", {" padded ", " x "}},
        {"1,2\r", {"1", "2"}},
        {"\r", {}},
        {"", {}},
        // The character after a closing quote is taken as the separator.
        {"\"ab\"cd,e", {"ab", "d", "e"}},
        {"\"xy", {"xy"}},
        {"a,\"b", {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(fieldsOf(c.line), c.fields) << c.line;
}

TEST(CsvReader, QuotedReaderRefusesAPositionWithoutAQuote) {
    LogCapture log;
    GCCsvHelper csv;
    std::string field = "left over";
    // Position 1 holds b, not a quote: the call returns -1 and clears the field, so the caller
    // sees no stale text.
    EXPECT_EQ(csv.getFieldWithQuoted("abc", field, 1), -1);
    EXPECT_EQ(field, "");
    EXPECT_EQ(log.count("start char is not quote when call getFieldWithQuoted"), 1);
}

TEST(CsvReader, RowSplitSkipsRunsOfDelimiters) {
    GCCsvHelper csv;
    std::vector<std::string> lines;
    csv.rowSplit(lines, "\n\na\n\n\nb\nc", '\n');
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));
    lines.clear();
    csv.rowSplit(lines, "\n\n\n", '\n');
    EXPECT_TRUE(lines.empty());
}

// Unlike rowSplit, split keeps empty pieces: n delimiters give n + 1 pieces, so _a__b with three
// gives four. An empty delimiter returns the text whole.
TEST(CsvReader, SplitKeepsEveryPiece) {
    struct Case {
        std::string text, delimiter;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"88316_88003_88105", "_", {"88316", "88003", "88105"}},
        {"", "/", {""}},
        {"solo", "_", {"solo"}},
        {"a_", "_", {"a", ""}},
        {"_a__b", "_", {"", "a", "", "b"}},
        {"1/2/3", "/", {"1", "2", "3"}},
        {"x--y--", "--", {"x", "y", ""}},
        {"keep", "", {"keep"}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.text, c.delimiter), c.pieces) << c.text;
}

TEST(CsvReader, MissingOrEmptyFileFails) {
    ScratchDir dir;
    GCCsvHelper csv;
    EXPECT_FALSE(csv.openAndResolveFile(dir.file("absent.csv").c_str()));
    EXPECT_FALSE(csv.openAndResolveFile(dir.write("empty.csv", "").c_str()));
    EXPECT_FALSE(csv.openAndResolveFile(""));
    // A null path must be refused like an empty one, before it is used as a string.
    EXPECT_FALSE(csv.openAndResolveFile(nullptr));
    EXPECT_TRUE(csv.rows.empty());
}

TEST(CsvReader, MalformedInputNeverBreaksTheReader) {
    LogCapture log;
    ScratchDir dir;
    std::string garbage;
    // Values run from 1 to 255, so no NUL ends the text early.
    for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>(1 + (i * 131 + 7) % 255));
    const std::string longLine = std::string(300000, 'x') + ",\"" + std::string(300000, 'y') + "\n";
    struct Case {
        const char* name;
        std::string bytes;
        Rows rows;
        // False for the garbage bytes, whose rows are not compared; the getData loop below still
        // reads each of their cells.
        bool checkRows;
    };
    // In quotes_only.csv the first line is one unclosed quote and gives one empty field. In the
    // second line two quotes form an empty field, the third quote is taken as the separator, and
    // another empty field follows it.
    const Case cases[] = {
        // Text ends at the first NUL byte.
        {"nul.csv", std::string("a,b\nc,d\n\0e,f\n", 13), {{"a", "b"}, {"c", "d"}}, true},
        {"nul_first.csv", std::string("\0a,b\n", 5), {}, true},
        {"truncated.csv", "h1,h2\n1,\"unterminated", {{"h1", "h2"}, {"1", "unterminated"}}, true},
        {"quotes_only.csv", "\"\n\"\"\"\n", {{""}, {"", ""}}, true},
        {"garbage.bin", garbage, {}, false},
        {"long.csv", longLine, {{std::string(300000, 'x'), std::string(300000, 'y')}}, true},
    };
    for (const Case& c : cases) {
        GCCsvHelper csv;
        const std::string path = dir.write(c.name, c.bytes);
        const bool opened = csv.openAndResolveFile(path.c_str());
        if (c.checkRows) {
            // This holds for nul_first.csv too: it opens with success though it yields no rows,
            // unlike a file of zero bytes, which fails.
            EXPECT_TRUE(opened) << c.name;
            EXPECT_EQ(csv.rows, c.rows) << c.name;
        }
        for (size_t r = 0; r < csv.rows.size(); ++r) {
            for (size_t f = 0; f < csv.rows[r].size(); ++f) EXPECT_NE(csv.getData(r, f), nullptr);
        }
    }
}

}  // namespace

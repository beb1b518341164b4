/*
 * Checks both UTF conversions against tables of literal pairs, one table for each direction, and
 * then chains the two on mixed text. A row is compared as a whole string, so a wrong number of
 * replacement characters fails just as a wrong code point does. The tables expect bad input to
 * become U+FFFD in place, with the good characters around it kept.
 */
#include "engine/java/Utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using namespace std::string_literals;

TEST(Utf16, Utf8BecomesUtf16AndIllFormedBytesBecomeReplacements) {
    struct Row {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // The number of replacements matters. A sequence that starts well and breaks off counts once,
    // so e2 9c before z gives one U+FFFD and keeps the z. In e0 80 af the 80 may not follow e0, so
    // each of the three bytes is replaced on its own.
    const std::vector<Row> rows = {
        {"empty", "", u""},
        {"ASCII with NUL", "a\0b"s, u"a\0b"s},
        {"two bytes", "caf\xc3\xa9", u"caf\u00e9"},
        {"three bytes", "\xe2\x9c\x93", u"\u2713"},
        {"four bytes", "\xf0\x9f\x98\x80", u"\U0001F600"},
        {"highest code point", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"stray lead", "a\xffz", u"a\uFFFDz"},
        {"truncated at the end", "a\xe2\x9c", u"a\uFFFD"},
        {"truncated before ASCII", "\xe2\x9cz", u"\uFFFDz"},
        {"overlong two bytes", "\xc0\xaf", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"valid after a bad one", "\xe2\x28\xa1", u"\uFFFD(\uFFFD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(utf8ToUtf16(row.utf8), row.utf16);
    }
}

TEST(Utf16, Utf16BecomesUtf8AndLoneSurrogatesBecomeReplacements) {
    struct Row {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    };
    // U+FFFD is ef bf bd in UTF-8. A reversed pair is two lone surrogates, hence six bytes.
    const std::vector<Row> rows = {
        {"empty", u"", ""},
        {"NUL stays one byte", u"a\0b"s, "a\0b"s},
        {"BMP", u"Zo\u00eb \u2713", "Zo\xc3\xab \xe2\x9c\x93"},
        {"surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
        {"lone high surrogate", u"a\xD83Dz", "a\xef\xbf\xbdz"},
        {"lone low surrogate", u"a\xDE00z", "a\xef\xbf\xbdz"},
        {"high surrogate at the end", u"a\xD83D", "a\xef\xbf\xbd"},
        {"reversed pair", u"\xDE00\xD83D", "\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(utf16ToUtf8(row.utf16), row.utf8);
    }
}

TEST(Utf16, WellFormedTextSurvivesTheRoundTrip) {
    // Holds sequences of one, two, three and four bytes.
    const std::string text =
        "Rhymblast \xe2\x98\x85 \xf0\x9f\x8e\xb5 caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 \x7f"s;
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
}

}  // namespace
}  // namespace engine

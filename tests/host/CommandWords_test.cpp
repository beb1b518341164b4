/*
 * Checks how a command line is cut into words and how a word becomes a typed value. Splitting also
 * records whether a word stood in quotes, and the conversions depend on that flag: quoted digits
 * are text and are refused as a number. A converter tells by its bool result whether the word
 * fits, and the tests look at the converted value where success is expected. Several limits are
 * tested in pairs, the last accepted value beside the first refused one, such as 1000000000 and
 * 1000000001.
 */
#include "host/CommandWords.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace host {
namespace {

// Stands for a word typed without quotes; quoted words are written out as {text, true}.
CommandWord plain(const std::string& text) {
    return {text, false};
}

TEST(CommandWordsTest, SplitsPlainAndQuotedWords) {
    std::vector<CommandWord> words;
    std::string error;
    ASSERT_TRUE(splitCommandWords("store set\tk string \"two \\\"words\\\"\"", &words, &error));
    // The tab parts words as a space does, and the quoted text stays one word despite its space,
    // which makes five. A wrong count has to stop the test here, because words[4] is read next.
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[4].text, "two \"words\"");
    EXPECT_TRUE(words[4].quoted);
    EXPECT_FALSE(words[2].quoted);
    EXPECT_FALSE(splitCommandWords("find \"open", &words, &error));
    EXPECT_EQ(error, "unterminated string");
}

// Words that are no whole number in the given range.
TEST(CommandWordsTest, WholeNumbersAreDecimalAndInRange) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"+7", true, 7},
        {"-12", true, -12},
        {"1000000000", true, 1000000000},
        {"1000000001", false, 0},            // above the range asked for
        {"99999999999999999999", false, 0},  // beyond 64 bits: not the largest long
        {"-99999999999999999999", false, 0},
        {"1e3", false, 0},
        {"1.0", false, 0},
        {"0x10", false, 0},
        {"12abc", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {" 5", false, 0},
        {"inf", false, 0},
    };
    for (const Case& c : cases) {
        // No accepted case expects -1, so a conversion that returned true without writing its
        // result would be noticed.
        long long v = -1;
        EXPECT_EQ(wordToWhole(plain(c.text), -2000000000LL, 1000000000LL, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    long long v = 0;
    EXPECT_FALSE(wordToWhole({"5", true}, 0, 10, &v)) << "a quoted word is text";
    // At the widest range the largest long long is a proper value and must not be taken for
    // overflow, which strtoll reports with the same number.
    EXPECT_TRUE(wordToWhole(plain("9223372036854775807"), LLONG_MIN, LLONG_MAX, &v));
    EXPECT_EQ(v, LLONG_MAX);
}

TEST(CommandWordsTest, RealsAreFiniteDecimalsInRange) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Too small and too large differ: 1e-400 rounds to 0 and is accepted, while 1e400 has no
    // finite double and is refused.
    const Case cases[] = {
        {"0.5", true, 0.5},   {".5", true, 0.5},   {"5.", true, 5.0},      {"-2.5e2", true, -250.0},
        {"1E-3", true, 1e-3}, {"1e-400", true, 0}, {"1e300", true, 1e300}, {"1e400", false, 0},
        {"inf", false, 0},    {"-inf", false, 0},  {"nan", false, 0},      {"infinity", false, 0},
        {"0x1p3", false, 0},  {"1e", false, 0},    {".", false, 0},        {"1.5s", false, 0},
        {"", false, 0},       {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        double v = -1;
        // These limits span all finite doubles, so a refusal here comes from the word's form or
        // from overflow, not from the range.
        EXPECT_EQ(wordToReal(plain(c.text), -DBL_MAX, DBL_MAX, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    double v = 0;
    EXPECT_FALSE(wordToReal(plain("1e300"), 0, 1e9, &v)) << "above the range asked for";
    EXPECT_FALSE(wordToReal(plain("-0.5"), 0, 1e9, &v)) << "below the range asked for";
}

// The largest float is about 3.4028e38, so 3.4e38 fits and 3.5e38 does not, though both are
// ordinary doubles.
TEST(CommandWordsTest, FloatsStayWithinAFloatsRange) {
    float f = 0;
    EXPECT_TRUE(wordToFloat(plain("3.4e38"), &f));
    EXPECT_FLOAT_EQ(f, 3.4e38f);
    EXPECT_FALSE(wordToFloat(plain("3.5e38"), &f));
    EXPECT_FALSE(wordToFloat(plain("-1e39"), &f));
    EXPECT_FALSE(wordToFloat(plain("1e300"), &f));
    EXPECT_TRUE(wordToFloat(plain("-360.25"), &f));
    EXPECT_FLOAT_EQ(f, -360.25f);
}

// The caller names the kind and the word must suit it: String takes only the quoted word here,
// Bool refuses a quoted true, and Int ends at 32 bits where Long goes on to 64.
TEST(CommandWordsTest, JavaArgumentsAreReadAsTheirKind) {
    using K = engine::JavaValue::Kind;
    struct Case {
        CommandWord word;
        K kind;
        bool ok;
    };
    const Case cases[] = {
        {plain("true"), K::Bool, true},
        {plain("1"), K::Bool, false},
        {{"true", true}, K::Bool, false},
        {plain("2147483647"), K::Int, true},
        {plain("2147483648"), K::Int, false},
        {plain("-2147483649"), K::Int, false},
        {plain("1.5"), K::Int, false},
        {plain("9223372036854775807"), K::Long, true},
        {plain("9223372036854775808"), K::Long, false},
        {plain("1.5"), K::Float, true},
        {plain("1e39"), K::Float, false},
        {plain("nan"), K::Float, false},
        {{"text", true}, K::String, true},
        {plain("text"), K::String, false},
    };
    for (const Case& c : cases) {
        engine::JavaValue v;
        EXPECT_EQ(wordToJavaValue(c.word, c.kind, &v), c.ok) << c.word.text;
        if (c.ok) {
            EXPECT_EQ(v.kind, c.kind) << c.word.text;
        }
    }
    engine::JavaValue v;
    ASSERT_TRUE(wordToJavaValue(plain("-42"), K::Int, &v));
    EXPECT_EQ(v.i, -42);
}

// No kind is passed in, so the word decides: 1024 becomes a Long although it would fit an Int, and
// quotes make "12" a String.
TEST(CommandWordsTest, JavaAnswersTakeTheKindTheirWordShows) {
    using K = engine::JavaValue::Kind;
    engine::JavaValue v;
    ASSERT_TRUE(wordToJavaAnswer(plain("1024"), &v));
    EXPECT_EQ(v.kind, K::Long);
    EXPECT_EQ(v.l, 1024);
    ASSERT_TRUE(wordToJavaAnswer(plain("0.25"), &v));
    EXPECT_EQ(v.kind, K::Float);
    EXPECT_FLOAT_EQ(v.f, 0.25f);
    ASSERT_TRUE(wordToJavaAnswer(plain("false"), &v));
    EXPECT_EQ(v.kind, K::Bool);
    ASSERT_TRUE(wordToJavaAnswer({"12", true}, &v));
    EXPECT_EQ(v.kind, K::String);
    EXPECT_EQ(v.s, "12");
    // Once a whole number past 64 bits became the largest long, and "inf"
    // became 0.
    for (const char* bad : {"99999999999999999999", "inf", "nan", "1e39", "0x10", "yes"}) {
        // 1e39 fits a double but not a float, and it is refused rather than widened. A bare yes is
        // neither a number nor a Bool, and text needs quotes.
        EXPECT_FALSE(wordToJavaAnswer(plain(bad), &v)) << bad;
    }
}

}  // namespace
}  // namespace host

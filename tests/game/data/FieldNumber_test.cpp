/*
 * Checks the functions that turn a CSV field into a number. fieldToDouble must match strtod for
 * finite results, including hex, leading spaces and trailing letters, but gives 0 where strtod
 * gives an infinity or a NaN. The float and int versions clamp to the range of their type. Text
 * that does not start with a number reads as 0.
 */
#include "Classes/data/FieldNumber.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The plain-decimal fast path must agree with strtod bit for bit.
TEST(FieldNumber, DoublesReadExactlyAsStrtod) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the result must be rounded as
    // strtod rounds it, to 9007199254740992. The text 1.2.3 stops at the second point and reads as
    // 1.2.
    const char* texts[] = {"0",
                           "-0",
                           "128",
                           "1000.5",
                           "-0.6",
                           "0.11",
                           "14.0",
                           ".5",
                           "12.",
                           "-145.0",
                           "1.25",
                           "0.1",
                           "0.3",
                           "2.675",
                           "1e3",
                           "1.5E-2",
                           "0x1A",
                           " 42",
                           "12abc",
                           "1.2.3",
                           "+7.25",
                           "999999999999999",
                           "1234567.890123",
                           "0.000001",
                           "3.14159265358979",
                           "9007199254740993",
                           "123456789012345678"};
    for (const char* text : texts) {
        const double expected = std::strtod(text, nullptr);
        const double got = fieldToDouble(text);
        // Comparing bytes tells -0 from 0, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << text << ": " << got << " vs " << expected;
    }
}

TEST(FieldNumber, MalformedAndOutOfRangeTexts) {
    const struct {
        const char* text;
        double value;
    } doubles[] = {{"", 0},    {"abc", 0}, {"-", 0},         {".", 0},
                   {"nan", 0}, {"inf", 0}, {"-infinity", 0}, {"1e999", 0}};
    // A NaN would fail here, since it compares unequal to everything, 0 included.
    for (const auto& c : doubles) EXPECT_EQ(fieldToDouble(c.text), c.value) << c.text;
    EXPECT_EQ(fieldToDouble(nullptr), 0.0);

    // 1e300 is finite as a double but beyond the float range, so it is clamped, not turned into 0
    // like 1e999.
    EXPECT_EQ(fieldToFloat("1e300"), FLT_MAX);
    EXPECT_EQ(fieldToFloat("-1e300"), -FLT_MAX);
    EXPECT_FLOAT_EQ(fieldToFloat("-0.6"), -0.6f);

    const struct {
        const char* text;
        int value;
    } ints[] = {{"42", 42},
                {"-7", -7},
                {"12abc", 12},
                {"abc", 0},
                {"", 0},
                {" 5", 5},
                {"3.9", 3},
                {"99999999999999999999", INT_MAX},
                {"-99999999999", INT_MIN}};
    for (const auto& c : ints) EXPECT_EQ(fieldToInt(c.text), c.value) << c.text;

    // Truncation goes toward zero, so -3.7 gives -3, not -4. The exponent counts: 1e10 is ten
    // billion, above INT_MAX, and is clamped.
    const struct {
        const char* text;
        int value;
    } truncated[] = {{"128.9", 128}, {"-3.7", -3}, {"1e10", INT_MAX}, {"-1e10", INT_MIN}, {"x", 0}};
    for (const auto& c : truncated) EXPECT_EQ(fieldToTruncatedInt(c.text), c.value) << c.text;
}

}  // namespace

/*
 * Parses integer elements through PlistParser::parseString and checks that asInt64 clamps
 * twenty-digit numbers to the nearer 64-bit end, while asInt falls back to its argument outside 32
 * bits.
 */
#include "engine/assets/PlistParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using engine::PlistParser;

TEST(PlistParser, IntegersBeyondSixtyFourBitsSaturate) {
    // The last case is the largest 64-bit value itself, which has to come through as an ordinary
    // number.
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
        {"9223372036854775807", INT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PlistParser::Value v;
        ASSERT_TRUE(
            PlistParser::parseString(std::string("<plist><integer>") + c.text + "</integer></plist>", &v));
        EXPECT_EQ(v.asInt64(), c.value);
        // Out of the int range, asInt gives its default.
        if (c.value > INT32_MAX || c.value < INT32_MIN) {
            EXPECT_EQ(v.asInt(-1), -1);
        }
    }
}

}  // namespace

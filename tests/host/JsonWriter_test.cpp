/*
 * Runs a table of byte strings through JsonWriter::quote and compares each whole answer, outer
 * quotes included, with the expected text.
 */
#include "host/JsonWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

// Every answer is valid UTF-8: well-formed sequences pass unchanged, and each
// byte that starts no well-formed sequence becomes U+FFFD.
TEST(JsonWriterTest, QuoteKeepsWellFormedUtf8AndReplacesEveryOtherByte) {
    struct Case {
        const char* name;
        // Holds a length as well as bytes, so an input is not tied to a terminating zero.
        std::string in;
        std::string out;  // between the quotes
    };
    const std::string r = kReplacement;
    // Replacement goes byte by byte: in E0 80 AF the lead E0 needs a second byte of at least A0,
    // so E0 fails alone, then 80 and AF fail as stray continuations, giving three U+FFFD.
    const Case cases[] = {
        {"ascii", "abc", "abc"},
        {"two bytes", "\xC3\xA9", "\xC3\xA9"},
        {"three bytes", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"four bytes", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
        {"last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"stray continuation", "a\x80z", "a" + r + "z"},
        {"overlong two bytes", "\xC0\xAF", r + r},
        {"overlong three bytes", "\xE0\x80\xAF", r + r + r},
        {"overlong four bytes", "\xF0\x80\x80\xAF", r + r + r + r},
        {"high surrogate", "\xED\xA0\x80", r + r + r},
        {"low surrogate", "\xED\xBF\xBF", r + r + r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"lead byte F5", "\xF5\x80\x80\x80", r + r + r + r},
        {"cut short", "\xE2\x82", r + r},
        {"0xFF", "\xFF", r},
        {"control", std::string("\x01", 1), "\\u0001"},
    };
    for (const Case& c : cases) {
        // A mismatch prints the case name and the loop goes on to the remaining rows.
        EXPECT_EQ(JsonWriter::quote(c.in), "\"" + c.out + "\"") << c.name;
    }
}

}  // namespace
}  // namespace host

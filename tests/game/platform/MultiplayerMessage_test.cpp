/*
 * Tests the JSON text that two players exchange: an object with an int32 "type" and a string
 * "value". Text goes through create(json), which yields null for anything it refuses, while
 * create(type, value) builds a message directly and toJson() writes it out. getValueAsInt() is a
 * further, stricter reading of the value as a decimal number. The tables cover accepted text,
 * refused text, number conversion and the round trip.
 */
#include "Classes/platform/MultiplayerMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

namespace {

using engine::RefPtr;
using namespace std::string_literals;

// The RefPtr holds its own reference besides the autorelease pool's. For a refused message it
// wraps null and tests as false, which the tests below rely on.
RefPtr<MultiplayerMessage> parse(const std::string& json) {
    return RefPtr<MultiplayerMessage>(MultiplayerMessage::create(json));
}

// Repeats a piece of several characters, which the std::string fill constructor cannot do.
// Reserving the full size first avoids regrowing the buffer over some 200,000 appends.
std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

constexpr size_t kMegabyte = 1 << 20;

// Messages are autoreleased: the pool goes after each test.
class MultiplayerMessageTest : public ::testing::Test {
protected:
    // Runs after the test body, when its local RefPtrs have already let go, so the pool's
    // references are the last ones these tests hold.
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }
};

TEST_F(MultiplayerMessageTest, ReadsTheTypeAndTheValueOfAnObject) {
    struct Row {
        const char* what;
        std::string json;
        MULTIPLAYER_TYPE type;
        std::string value;
    };
    // The lowest int32 is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // the minus is applied. The escapes row needs the s suffix: its value contains a NUL, and a
    // plain literal would be cut off there.
    const std::vector<Row> rows = {
        {"start", R"({"type":0,"value":"12"})", 0, "12"},
        {"members in any order", R"({"value":"x","type":3})", 3, "x"},
        {"no value", R"({"type":2})", 2, ""},
        {"other members ignored", R"({"type":5,"value":"v","extra":[1,{"a":null}]})", 5, "v"},
        {"spaces around", " \n{ \"type\" : -4 , \"value\" : \"a b\" }\t", -4, "a b"},
        {"int32 limits", R"({"type":2147483647,"value":""})", 2147483647, ""},
        {"int32 low limit", R"({"type":-2147483648,"value":""})", -2147483647 - 1, ""},
        {"escapes", R"({"type":1,"value":"\"q\" \\ \u00e9 \ud83d\ude00 \u0000!"})", 1,
         "\"q\" \\ \xc3\xa9 \xf0\x9f\x98\x80 \0!"s},
        {"UTF-8 text", "{\"type\":1,\"value\":\"Zo\xc3\xab \xf0\x9f\x98\x80\"}", 1,
         "Zo\xc3\xab \xf0\x9f\x98\x80"},
        {"1 MB value", "{\"type\":6,\"value\":\"" + std::string(kMegabyte, 'a') + "\"}", 6,
         std::string(kMegabyte, 'a')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RefPtr<MultiplayerMessage> m = parse(row.json);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->getType(), row.type);
        EXPECT_EQ(m->getValue(), row.value);
    }
}

// Each of these comes from the other player and is refused whole.
TEST_F(MultiplayerMessageTest, RefusesMalformedMessages) {
    struct Row {
        const char* what;
        std::string json;
    };
    // Some rows look acceptable once converted: 4294967296 is 2^32 and would become type 0 if cut
    // to 32 bits, and 1e1 equals 10 but is not in integer form. The 400 nines exceed even a
    // double's range. The nested objects use a 5-byte opening piece, so one megabyte gives 209715
    // levels.
    const std::vector<Row> rows = {
        {"empty", ""},
        {"only spaces", "   "},
        {"array", R"([0,"12"])"},
        {"string", R"("{\"type\":0,\"value\":\"12\"}")"},
        {"number", "12"},
        {"null", "null"},
        {"boolean", "true"},
        {"no type", R"({"value":"12"})"},
        {"type as text", R"({"type":"0","value":"12"})"},
        {"type as boolean", R"({"type":false,"value":"12"})"},
        {"type null", R"({"type":null,"value":"12"})"},
        {"type nested", R"({"type":{"type":0},"value":"12"})"},
        {"type in an array", R"({"type":[0],"value":"12"})"},
        {"fractional type", R"({"type":0.5,"value":"12"})"},
        {"type in exponent form", R"({"type":1e1,"value":"12"})"},
        {"type past int32", R"({"type":2147483648,"value":"12"})"},
        {"type below int32", R"({"type":-2147483649,"value":"12"})"},
        {"type that would wrap to 0", R"({"type":4294967296,"value":"12"})"},
        {"huge type", "{\"type\":" + std::string(400, '9') + ",\"value\":\"12\"}"},
        {"value as number", R"({"type":0,"value":12})"},
        {"value null", R"({"type":0,"value":null})"},
        {"value nested", R"({"type":0,"value":{"game":12}})"},
        {"value in an array", R"({"type":0,"value":["12"]})"},
        {"trailing text", R"({"type":0,"value":"12"}x)"},
        {"two objects", R"({"type":0,"value":"1"}{"type":0,"value":"2"})"},
        {"truncated", R"({"type":0,"value":"12")"},
        {"single quotes", "{'type':0,'value':'12'}"},
        {"comment", R"({"type":0,/*x*/"value":"12"})"},
        {"raw NUL", "{\"type\":0,\"value\":\"1\0\"}"s},
        {"stray byte", "{\"type\":0,\"value\":\"\xff\"}"},
        {"truncated sequence", "{\"type\":0,\"value\":\"\xe2\x82\"}"},
        {"overlong slash", "{\"type\":0,\"value\":\"\xc0\xaf\"}"},
        {"encoded surrogate", "{\"type\":0,\"value\":\"\xed\xa0\x80\"}"},
        {"beyond U+10FFFF", "{\"type\":0,\"value\":\"\xf4\x90\x80\x80\"}"},
        {"invalid UTF-8 in a key", "{\"type\":0,\"value\":\"1\",\"\xfe\":1}"},
        {"1 MB of nested arrays", std::string(kMegabyte, '[') + std::string(kMegabyte, ']')},
        {"1 MB of nested objects", repeat("{\"a\":", kMegabyte / 5) + "1" + std::string(kMegabyte / 5, '}')},
        {"1 MB of open brackets", std::string(kMegabyte, '[')},
        {"1 MB of junk", std::string(kMegabyte, 'x')},
        {"1 MB value unterminated", "{\"type\":6,\"value\":\"" + std::string(kMegabyte, 'a')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // For the deeply nested rows the refusal is only half the point: the parser must also
        // return at all, and one that recursed once per bracket could exhaust the stack.
        EXPECT_FALSE(parse(row.json));
    }
}

TEST_F(MultiplayerMessageTest, ReadsTheValueAsAnInt32WithoutWrapping) {
    struct Row {
        const char* value;
        bool ok;
        int32_t number;
    };
    // A single leading sign and leading zeros are allowed, so "007" is 7 and is not read as octal.
    // The whole text has to be the number: spaces, trailing letters, fractions, exponents and
    // hexadecimal all fail.
    const Row rows[] = {
        {"12", true, 12},
        {"0", true, 0},
        {"-7", true, -7},
        {"+5", true, 5},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"4294967308", false, 0},  // 12 after wrapping
        {"99999999999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {" 12", false, 0},
        {"12 ", false, 0},
        {"12abc", false, 0},
        {"1.0", false, 0},
        {"1e3", false, 0},
        {"0x10", false, 0},
        {"--1", false, 0},
        {"\xd9\xa1\xd9\xa2", false, 0},  // Arabic-Indic digits
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        RefPtr<MultiplayerMessage> m(MultiplayerMessage::create(0, row.value));
        // No row expects 99, so it shows whether the output was written. After a failed conversion
        // it must still be 99; even setting it to 0 would be caught.
        int32_t number = 99;
        EXPECT_EQ(m->getValueAsInt(&number), row.ok);
        EXPECT_EQ(number, row.ok ? row.number : 99);
    }
}

TEST_F(MultiplayerMessageTest, WritesCompactJsonThatReadsBack) {
    struct Row {
        MULTIPLAYER_TYPE type;
        std::string value;
        std::string json;
    };
    const std::vector<Row> rows = {
        {1, "a", R"({"type":1,"value":"a"})"},
        {0, "12", R"({"type":0,"value":"12"})"},
        {-3, "", R"({"type":-3,"value":""})"},
        {7, "say \"hi\"\\\n", R"({"type":7,"value":"say \"hi\"\\\n"})"},
        {7, "a\0b"s, R"({"type":7,"value":"a\u0000b"})"},
        {7, "Zo\xc3\xab \xf0\x9f\x98\x80", "{\"type\":7,\"value\":\"Zo\xc3\xab \xf0\x9f\x98\x80\"}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        RefPtr<MultiplayerMessage> m(MultiplayerMessage::create(row.type, row.value));
        EXPECT_EQ(m->toJson(), row.json);
        RefPtr<MultiplayerMessage> back = parse(m->toJson());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getType(), row.type);
        EXPECT_EQ(back->getValue(), row.value);
    }
    // A value that is not UTF-8 has no wire form.
    RefPtr<MultiplayerMessage> bad(MultiplayerMessage::create(1, "\xff"));
    // Building the message from a bad value succeeds; the problem appears only on writing, as an
    // empty string. A sender has to check for that, since the empty text is itself refused by
    // create.
    EXPECT_EQ(bad->toJson(), "");
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "Classes/platform/MultiplayerMessage.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

namespace {

using engine::RefPtr;

class MessageEscapes : public ::testing::Test {
protected:
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }
};

// Escapes are decoded into the value; one that spells half of a surrogate
// pair would leave a value that is not UTF-8 and that could not be sent on.
TEST_F(MessageEscapes, AnEscapedLoneSurrogateIsRefusedAndAPairIsKept) {
    const struct {
        const char* what;
        const char* json;
        const char* value;  // null: refused
    } rows[] = {
        {"pair", R"({"type":1,"value":"\ud83c\udfb5"})", "\xf0\x9f\x8e\xb5"},
        {"escaped e-acute", R"({"type":1,"value":"\u00e9"})", "\xc3\xa9"},
        {"lone low half", R"({"type":1,"value":"\u00e9b\udfb5"})", nullptr},
        {"lone high half at the end", R"({"type":1,"value":"a\ud83c"})", nullptr},
        {"high half before a letter", R"({"type":1,"value":"\ud83c\u0041"})", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RefPtr<MultiplayerMessage> message(MultiplayerMessage::create(row.json));
        if (row.value == nullptr) {
            EXPECT_FALSE(message);
            continue;
        }
        ASSERT_TRUE(message);
        EXPECT_EQ(message->getValue(), row.value);
        // What was accepted can be sent on, and reads back the same.
        const std::string wire = message->toJson();
        ASSERT_FALSE(wire.empty());
        RefPtr<MultiplayerMessage> again(MultiplayerMessage::create(wire));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->getValue(), row.value);
    }
}

}  // namespace

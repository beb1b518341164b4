/*
 * Converts a battle message between its JSON text and its two stored fields. Each factory passes a
 * new object to one of the init methods, which either fills it or refuses it. Received text is
 * parsed, checked member by member and stored only at the end, while outgoing text has its
 * encoding checked as it is written. The value stays plain text throughout and becomes a number
 * only when getValueAsInt is asked for one.
 */
#include "Classes/platform/MultiplayerMessage.h"

#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

// An output stream that drops its input: Validate copies each byte it reads to a stream, and here
// only its verdict matters.
struct Discard {
    typedef char Ch;
    void Put(char) {}
};

// The input is checked as UTF-8, but an escape may still spell a lone
// surrogate ("\udfb5"), which decodes to bytes that no UTF-8 text holds.
bool isWellFormedUtf8(const std::string& text) {
    rapidjson::MemoryStream in(text.data(), text.size());
    Discard out;
    while (in.Tell() < text.size()) {
        if (!rapidjson::UTF8<>::Validate(in, out)) return false;
    }
    return true;
}

}  // namespace

MultiplayerMessage* MultiplayerMessage::create(const std::string& json) {
    return engine::Factory::create<MultiplayerMessage>(
        [&](MultiplayerMessage& m) { return m.initWithJson(json); });
}

MultiplayerMessage* MultiplayerMessage::create(MULTIPLAYER_TYPE type, const std::string& value) {
    return engine::Factory::create<MultiplayerMessage>(
        [&](MultiplayerMessage& m) { return m.initWithTypeAndValue(type, value); });
}

bool MultiplayerMessage::initWithJson(const std::string& json) {
    if (json.empty()) return false;
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(json.data(),
                                                                                      json.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    const auto type = doc.FindMember("type");
    // IsInt refuses 1.0 as well as 2147483648, so GetInt below cannot truncate.
    if (type == doc.MemberEnd() || !type->value.IsInt()) return false;
    std::string value;
    const auto member = doc.FindMember("value");
    if (member != doc.MemberEnd()) {
        if (!member->value.IsString()) return false;
        // The explicit length keeps a value that contains a zero character whole.
        value.assign(member->value.GetString(), member->value.GetStringLength());
        if (!isWellFormedUtf8(value)) return false;
    }
    // Nothing is stored before every check has passed, so a refusal leaves both fields as they
    // were.
    type_ = type->value.GetInt();
    value_ = std::move(value);
    return true;
}

bool MultiplayerMessage::initWithTypeAndValue(MULTIPLAYER_TYPE type, const std::string& value) {
    type_ = type;
    value_ = value;
    return true;
}

std::string MultiplayerMessage::toJson() const {
    rapidjson::StringBuffer buffer;
    // With the validate flag, String() returns false on malformed UTF-8, which stops the chain
    // below and discards the partly written buffer.
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteValidateEncodingFlag>
        writer(buffer);
    const bool written =
        writer.StartObject() && writer.Key("type") && writer.Int(type_) && writer.Key("value") &&
        writer.String(value_.data(), static_cast<rapidjson::SizeType>(value_.size())) && writer.EndObject();
    if (!written) return "";
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool MultiplayerMessage::getValueAsInt(int32_t* out) const {
    const std::string& text = value_;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return false;
    // One past the largest magnitude: INT32_MIN's.
    constexpr int64_t kLimit = 2147483648LL;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        // Checking after each digit keeps the sum far from int64 overflow: it never exceeds
        // 2147483648 * 10 + 9.
        if (magnitude > kLimit) return false;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    // Only the negative side may use the full limit: "-2147483648" passes, "2147483648" is refused
    // here. *out is written only on success.
    if (value > kLimit - 1) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

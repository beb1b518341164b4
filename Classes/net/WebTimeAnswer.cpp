/*
 * Takes the seconds from the leading digits of the millisecond text, without converting the whole
 * number, and writes the result only after the last check.
 */
#include "Classes/net/WebTimeAnswer.h"

#include <rapidjson/document.h>

namespace {

// Ten digits give at most 9999999999, which fits easily into 64 bits.
constexpr size_t kSecondsDigits = 10;

}  // namespace

bool readWebTimeSeconds(const std::string& body, int64_t* seconds) {
    // A raw NUL would end the parse early and let a truncated text pass.
    if (body.empty() || body.find('\0') != std::string::npos) return false;
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    const auto data = doc.FindMember("data");
    if (data == doc.MemberEnd() || !data->value.IsObject()) return false;
    const auto t = data->value.FindMember("t");
    if (t == data->value.MemberEnd() || !t->value.IsString()) return false;
    const std::string text(t->value.GetString(), t->value.GetStringLength());
    if (text.size() < kSecondsDigits) return false;
    int64_t value = 0;
    // "1700000000123" gives 1700000000; characters after the tenth are not examined.
    for (size_t i = 0; i < kSecondsDigits; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    *seconds = value;
    return true;
}

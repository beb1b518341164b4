/*
 * Converts between UTF-8 and UTF-16 one code point at a time. utf8ToUtf16 decodes with readUtf8
 * and encodes with appendUtf16; utf16ToUtf8 joins surrogate pairs itself and encodes with
 * appendUtf8. The append helpers do not check their input, so both loops pass them only valid code
 * points or the replacement.
 */
#include "engine/java/Utf16.h"

#include <cstdint>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string* out, char32_t c) {
    if (c < 0x10000) {
        out->push_back(static_cast<char16_t>(c));
    } else {
        // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give the pair D83D
        // DE00.
        c -= 0x10000;
        out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

void appendUtf8(std::string* out, char32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC splits into 2, 0x02 and 0x2C, giving the bytes E2 82 AC.
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Reads one well-formed sequence at text[*i] into *c and moves *i past it.
// On an ill-formed one, moves *i past its longest valid beginning (at least
// one byte) and answers false.
bool readUtf8(const std::string& text, size_t* i, char32_t* c) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(*i);
    size_t length = 0;
    char32_t value = 0;
    // The allowed range of the second byte, which rules out overlong forms,
    // surrogates and values above U+10FFFF.
    uint8_t low = 0x80, high = 0xBF;
    if (lead < 0x80) {
        *c = lead;
        *i += 1;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // C0 and C1 end in the error branch, since they could only start overlong forms of values
        // below 0x80.
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        // E0 9F would encode a value below 0x800, which fits in two bytes; ED A0 would begin the
        // surrogates at 0xD800.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        // F0 8F would stay below 0x10000, and F4 90 would begin at 0x110000.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        *i += 1;
        return false;
    }
    size_t k = *i + 1;
    for (size_t n = 1; n < length; ++n, ++k) {
        if (k >= text.size()) break;
        const uint8_t b = byte(k);
        const bool ok = n == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        // The offending byte is not consumed, as it may start a sequence itself: E2 82 41 gives
        // one U+FFFD and then "A".
        if (!ok) break;
        value = (value << 6) | (b & 0x3F);
        if (n + 1 == length) {
            *c = value;
            *i = k + 1;
            return true;
        }
    }
    *i = k;
    return false;
}

}  // namespace

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes, and a
    // replacement is one unit for at least one byte.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        appendUtf16(&out, readUtf8(text, &i, &c) ? c : kReplacement);
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(&out,
                       0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // Skips the low half, which would otherwise be read again as an unpaired surrogate.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(&out, kReplacement);
        } else {
            appendUtf8(&out, unit);
        }
    }
    return out;
}

}  // namespace engine

/*
 * Builds JSON by appending to one string as the calls come in. Values go through raw(), and raw(),
 * key() and the begin methods call separate(), which alone decides on commas from the stack of
 * open containers and the after-key flag. Nesting is not checked: the caller must match each begin
 * with its end and put a key before each value in an object.
 */
#include "host/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

// Tries growing precision until the text parses back to exactly v. For 0.1f, "0" fails and "0.1"
// succeeds, so it stops there.
template <typename T>
std::string shortestReal(T v, int maxDigits, T (*parse)(const char*, char**)) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(v)) return "null";
    // -0.0 equals 0 in a comparison, so only signbit can keep its sign.
    if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
    char buf[400];
    const double a = std::fabs(static_cast<double>(v));
    if (a >= 1e-5 && a < 1e15) {
        // Plain decimals for everyday magnitudes: 180.0, not 1.8e+02.
        for (int decimals = 0; decimals <= maxDigits + 5; ++decimals) {
            // The extra five places cover leading zeros: near 1e-5 four zeros precede the first
            // digit, so 9 significant digits need 13 decimals.
            std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
            if (parse(buf, nullptr) == v) break;
        }
    } else {
        // Very large and very small values count significant digits instead: 1e20 gives "1e+20" at
        // the first try.
        for (int digits = 1; digits <= maxDigits; ++digits) {
            std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
            if (parse(buf, nullptr) == v) break;
        }
    }
    std::string text = buf;
    // Keep reals recognisable as reals: 5 is written 5.0.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Parsing straight to float makes the check use float precision; compared as a double, 0.1f would
// need many more digits than "0.1".
float parseFloat(const char* s, char** end) {
    return std::strtof(s, end);
}
double parseDouble(const char* s, char** end) {
    return std::strtod(s, end);
}

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 if there
// is none: no overlong forms, no surrogates, nothing above U+10FFFF.
size_t utf8Length(const std::string& s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    size_t n = 0;
    // The range of the second byte; the later ones are 80..BF.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would be a
        // surrogate.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is ill-formed, and this check keeps the loop
    // below inside the string.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char b = static_cast<unsigned char>(s[i + k]);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
    }
    return n;
}

}  // namespace

// 9 significant digits are enough to identify any float, as 17 are for any double.
std::string JsonWriter::formatFloat(float v) {
    return shortestReal<float>(v, 9, parseFloat);
}

std::string JsonWriter::formatDouble(double v) {
    return shortestReal<double>(v, 17, parseDouble);
}

std::string JsonWriter::quote(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                ++i;
                continue;
            case '\\':
                out += "\\\\";
                ++i;
                continue;
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            case '\t':
                out += "\\t";
                ++i;
                continue;
            default:
                break;
        }
        if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
            continue;
        }
        const size_t n = utf8Length(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // replacement character for a stray byte
            // Skip just the one byte, so what follows is judged afresh: C3 followed by "A" gives
            // U+FFFD and then A.
            ++i;
            continue;
        }
        out.append(text, i, n);
        i += n;
    }
    out += '"';
    return out;
}

// Writes the comma before a member when one is due. In {"a":1,"b":2} the key "b" finds the
// object's flag set and gets a comma, while 2 finds afterKey_ set and gets none. Outside any
// container nothing is written.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasMember_.empty()) {
        if (hasMember_.back()) out_ += ',';
        hasMember_.back() = true;
    }
}

JsonWriter& JsonWriter::beginObject() {
    // Must run before the push: the comma belongs to the enclosing container, not to the new one.
    separate();
    out_ += '{';
    hasMember_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    // Needs an open container. The parent's flag was already set when this one began, so its next
    // member gets a comma.
    hasMember_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ += '[';
    hasMember_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    hasMember_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(const std::string& name) {
    separate();
    out_ += quote(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

// The text goes in unchecked, so it must be exactly one complete JSON value.
JsonWriter& JsonWriter::raw(const std::string& json) {
    separate();
    out_ += json;
    return *this;
}

JsonWriter& JsonWriter::value(bool v) {
    return raw(v ? "true" : "false");
}
JsonWriter& JsonWriter::value(int v) {
    return raw(std::to_string(v));
}
JsonWriter& JsonWriter::value(long v) {
    return raw(std::to_string(v));
}
JsonWriter& JsonWriter::value(long long v) {
    return raw(std::to_string(v));
}
JsonWriter& JsonWriter::value(unsigned v) {
    return raw(std::to_string(v));
}
JsonWriter& JsonWriter::value(unsigned long v) {
    return raw(std::to_string(v));
}
JsonWriter& JsonWriter::value(unsigned long long v) {
    return raw(std::to_string(v));
}
JsonWriter& JsonWriter::value(float v) {
    return raw(formatFloat(v));
}
JsonWriter& JsonWriter::value(double v) {
    return raw(formatDouble(v));
}
JsonWriter& JsonWriter::value(const std::string& v) {
    return raw(quote(v));
}
JsonWriter& JsonWriter::value(const char* v) {
    // A null pointer is written as an empty string, not as null.
    return raw(quote(v ? v : ""));
}
JsonWriter& JsonWriter::null() {
    return raw("null");
}

}  // namespace host

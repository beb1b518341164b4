/*
 * Turns one command line into words and words into typed values. splitCommandWords cuts the line,
 * and each wordTo function then reads one word as a number, a boolean or a string, writing its
 * result only on success. The numeric ones check the text's shape with isWholeText or isRealText
 * before the C library converts it, because strtoll and strtod by themselves skip leading blanks
 * and stop quietly at trailing characters. wordToJavaValue reads a kind the caller asks for, while
 * wordToJavaAnswer picks the kind from the word's form and hands over to it.
 */
#include "host/CommandWords.h"

#include <rapidjson/document.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace host {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips a run of digits from s[*i]; true when there was at least one.
bool skipDigits(const std::string& s, size_t* i) {
    const size_t start = *i;
    while (*i < s.size() && isDigit(s[*i])) ++*i;
    return *i > start;
}

// [+-]digits
bool isWholeText(const std::string& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    return skipDigits(s, &i) && i == s.size();
}

// [+-](digits[.digits] | .digits)[(e|E)[+-]digits]: decimal only, so no
// hexadecimal, "inf" or "nan" reach the conversion.
bool isRealText(const std::string& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = skipDigits(s, &i);
    if (i < s.size() && s[i] == '.') {
        ++i;
        // Digits on either side of the point are enough, so "5." and ".5" both pass while "."
        // alone fails at the next check.
        digits = skipDigits(s, &i) || digits;
    }
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        // An exponent mark needs digits of its own: "1e5" and "1e-5" pass, "1e" and "1e+" do not.
        if (!skipDigits(s, &i)) return false;
    }
    return i == s.size();
}

}  // namespace

// Words found before an error stay in the list, so use it only when the result is true. An empty
// or blank line gives true with no words.
bool splitCommandWords(const std::string& line, std::vector<CommandWord>* words, std::string* error) {
    words->clear();
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= n) break;
        if (line[i] == '"') {
            size_t j = i + 1;
            bool closed = false;
            while (j < n) {
                if (line[j] == '\\') {
                    // The character after a backslash is stepped over with it, so an escaped quote
                    // does not end the string. A backslash at the very end takes j past n, and the
                    // string counts as unterminated.
                    j += 2;
                    continue;
                }
                if (line[j] == '"') {
                    closed = true;
                    break;
                }
                ++j;
            }
            if (!closed) {
                *error = "unterminated string";
                return false;
            }
            // The literal keeps both of its quotes, since the JSON parser needs them to see a
            // string and decode its escapes.
            const std::string literal = line.substr(i, j + 1 - i);
            rapidjson::Document doc;
            doc.Parse(literal.c_str(), literal.size());
            if (doc.HasParseError() || !doc.IsString()) {
                *error = "malformed string " + literal;
                return false;
            }
            // The length is passed along so that text holding an escaped zero character is not cut
            // short there.
            words->push_back({std::string(doc.GetString(), doc.GetStringLength()), true});
            // The closing quote ends the word even with no space after it.
            i = j + 1;
        } else {
            // A quote inside a plain word is an ordinary character, so ab"c d" splits at the space
            // into two plain words.
            size_t j = i;
            while (j < n && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
            words->push_back({line.substr(i, j - i), false});
            i = j;
        }
    }
    return true;
}

bool wordToWhole(const CommandWord& word, long long lo, long long hi, long long* out) {
    if (word.quoted || !isWholeText(word.text)) return false;
    // strtoll reports overflow only through errno and never clears it, so an old ERANGE has to be
    // wiped first. The check matters when hi is LLONG_MAX, because an overflowing number is
    // clamped to just that value.
    errno = 0;
    const long long v = std::strtoll(word.text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool wordToReal(const CommandWord& word, double lo, double hi, double* out) {
    if (word.quoted || !isRealText(word.text)) return false;
    // Too large a magnitude reads as infinity; too small a one as (nearly) 0,
    // which is a fair reading.
    const double v = std::strtod(word.text.c_str(), nullptr);
    if (!std::isfinite(v) || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool wordToFloat(const CommandWord& word, float* out) {
    double v = 0;
    // The range is checked while the value is still a double, as converting one beyond a float's
    // range is undefined.
    if (!wordToReal(word, -FLT_MAX, FLT_MAX, &v)) return false;
    *out = static_cast<float>(v);
    return true;
}

bool wordToJavaValue(const CommandWord& word, engine::JavaValue::Kind kind, engine::JavaValue* out) {
    using K = engine::JavaValue::Kind;
    switch (kind) {
        case K::String:
            if (!word.quoted) return false;
            *out = engine::JavaValue::ofString(word.text);
            return true;
        case K::Bool:
            if (word.quoted || (word.text != "true" && word.text != "false")) return false;
            *out = engine::JavaValue::ofBool(word.text == "true");
            return true;
        case K::Int: {
            long long n = 0;
            if (!wordToWhole(word, INT32_MIN, INT32_MAX, &n)) return false;
            *out = engine::JavaValue::ofInt(static_cast<int>(n));
            return true;
        }
        case K::Long: {
            long long n = 0;
            if (!wordToWhole(word, LLONG_MIN, LLONG_MAX, &n)) return false;
            *out = engine::JavaValue::ofLong(n);
            return true;
        }
        case K::Float: {
            float f = 0;
            if (!wordToFloat(word, &f)) return false;
            *out = engine::JavaValue::ofFloat(f);
            return true;
        }
        case K::Void:
            break;
    }
    // Only Void, which no word can stand for, comes down to here.
    return false;
}

bool wordToJavaAnswer(const CommandWord& word, engine::JavaValue* out) {
    using K = engine::JavaValue::Kind;
    if (word.quoted) return wordToJavaValue(word, K::String, out);
    if (word.text == "true" || word.text == "false") return wordToJavaValue(word, K::Bool, out);
    // Whole numbers are tried before reals because their text also passes as a real: 3 becomes a
    // long and 3.0 a float. A whole number too big for 64 bits is refused and not retried as a
    // float.
    if (isWholeText(word.text)) return wordToJavaValue(word, K::Long, out);
    return wordToJavaValue(word, K::Float, out);
}

const char* javaKindDescription(engine::JavaValue::Kind kind) {
    using K = engine::JavaValue::Kind;
    switch (kind) {
        case K::Bool:
            return "a boolean (true or false)";
        case K::Int:
            return "an int";
        case K::Long:
            return "a long";
        case K::Float:
            return "a float";
        case K::String:
            return "a JSON string";
        case K::Void:
            break;
    }
    return "nothing";
}

}  // namespace host

/*
 * Parses XML property lists into a tree of Value objects and converts those values on request.
 * parseFile() fetches the bytes through FileUtils, so the decode hook applies, and then shares
 * parseLabelled() with parseData(). readElement() and readDict() call each other down the tree,
 * passing the first error up to be logged once. The accessors do not fail: a value that cannot be
 * converted gives the caller's default, or an empty string from asString().
 */
#include "engine/assets/PlistParser.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

using Value = PlistParser::Value;

// Deeper nesting than any real file; it keeps hostile files off the stack.
constexpr int kMaxDepth = 200;

// Accepts text only if one finite number fills it, apart from surrounding blanks: " 12 " passes,
// while "12px", "nan" and "1e999" are refused. *out is left alone on failure.
bool parseNumber(const std::string& text, double* out) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
    if (*begin == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(begin, &end);
    if (end == begin) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    if (*end != '\0' || !std::isfinite(d)) return false;
    *out = d;
    return true;
}

// tinyxml2 returns null for an element without text, so <string></string> becomes an empty string.
const char* textOf(const tinyxml2::XMLElement* e) {
    const char* t = e->GetText();
    return t ? t : "";
}

bool readElement(const tinyxml2::XMLElement* e, Value* out, int depth, std::string* error);

bool readDict(const tinyxml2::XMLElement* e, Value* out, int depth, std::string* error) {
    *out = Value::makeDict();
    // Children come in pairs, a key and then its value. k is moved onto the value at the end of
    // the body, and the loop's own step then reaches the next key.
    for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
        if (std::strcmp(k->Name(), "key") != 0) {
            *error = std::string("expected <key> in <dict>, found <") + k->Name() + ">";
            return false;
        }
        const tinyxml2::XMLElement* v = k->NextSiblingElement();
        if (!v) {
            *error = std::string("key '") + textOf(k) + "' has no value";
            return false;
        }
        Value child;
        if (!readElement(v, &child, depth + 1, error)) return false;
        // A repeated key replaces the earlier value, so the last one in the file wins.
        out->set(textOf(k), std::move(child));
        k = v;
    }
    return true;
}

bool readElement(const tinyxml2::XMLElement* e, Value* out, int depth, std::string* error) {
    // The root has depth 0, so depth 200 is still read and 201 is refused.
    if (depth > kMaxDepth) {
        *error = "nested too deeply";
        return false;
    }
    const char* name = e->Name();
    if (std::strcmp(name, "dict") == 0) return readDict(e, out, depth, error);
    if (std::strcmp(name, "array") == 0) {
        *out = Value::makeArray();
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            Value child;
            if (!readElement(c, &child, depth + 1, error)) return false;
            out->append(std::move(child));
        }
        return true;
    }
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 ||
        std::strcmp(name, "data") == 0) {
        *out = Value::makeString(textOf(e));
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        double d = 0.0;
        // parseNumber() rejects text that is not a number. The digits are then read again with
        // strtoll, because a double is exact only up to 2^53: 9007199254740993 would come out as
        // 9007199254740992.
        if (!parseNumber(textOf(e), &d)) {
            *error = std::string("bad <integer> '") + textOf(e) + "'";
            return false;
        }
        const char* t = textOf(e);
        char* end = nullptr;
        errno = 0;
        const long long i = std::strtoll(t, &end, 10);
        if (errno == 0 && end != t) {
            *out = Value::makeInteger(i);
        } else {
            // Beyond 64 bits, or written as a real: the nearest 64-bit value.
            *out = Value::makeInteger(d >= 9.2e18    ? INT64_MAX
                                      : d <= -9.2e18 ? INT64_MIN
                                                     : static_cast<int64_t>(d));
        }
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        double d = 0.0;
        if (!parseNumber(textOf(e), &d)) {
            *error = std::string("bad <real> '") + textOf(e) + "'";
            return false;
        }
        *out = Value::makeReal(d);
        return true;
    }
    if (std::strcmp(name, "true") == 0) {
        *out = Value::makeBoolean(true);
        return true;
    }
    if (std::strcmp(name, "false") == 0) {
        *out = Value::makeBoolean(false);
        return true;
    }
    *error = std::string("unknown element <") + name + ">";
    return false;
}

// One shared value that is never deleted, so operator[] can return a reference to it at any time.
const Value& nullValue() {
    static const Value* v = new Value();
    return *v;
}

}  // namespace

// --- Value -------------------------------------------------------------------

Value Value::makeString(std::string s) {
    Value v;
    v.type_ = Type::STRING;
    v.string_ = std::move(s);
    return v;
}

Value Value::makeInteger(int64_t i) {
    Value v;
    v.type_ = Type::INTEGER;
    v.integer_ = i;
    return v;
}

Value Value::makeReal(double d) {
    Value v;
    v.type_ = Type::REAL;
    v.real_ = d;
    return v;
}

Value Value::makeBoolean(bool b) {
    Value v;
    v.type_ = Type::BOOLEAN;
    v.boolean_ = b;
    return v;
}

Value Value::makeDict() {
    Value v;
    v.type_ = Type::DICT;
    return v;
}

Value Value::makeArray() {
    Value v;
    v.type_ = Type::ARRAY;
    return v;
}

std::string Value::asString() const {
    switch (type_) {
        case Type::STRING:
            return string_;
        case Type::INTEGER:
            return std::to_string(integer_);
        case Type::REAL: {
            char buf[40];
            // Seventeen significant digits are enough to read back the same double, at the price
            // of longer text: 0.1 prints as 0.10000000000000001.
            std::snprintf(buf, sizeof buf, "%.17g", real_);
            return buf;
        }
        case Type::BOOLEAN:
            return boolean_ ? "true" : "false";
        default:
            return {};
    }
}

double Value::asDouble(double def) const {
    switch (type_) {
        case Type::INTEGER:
            return static_cast<double>(integer_);
        case Type::REAL:
            return real_;
        case Type::BOOLEAN:
            return boolean_ ? 1.0 : 0.0;
        case Type::STRING: {
            double d = 0.0;
            return parseNumber(string_, &d) ? d : def;
        }
        default:
            return def;
    }
}

int64_t Value::asInt64(int64_t def) const {
    // Returned directly, since a trip through double would round large integers.
    if (type_ == Type::INTEGER) return integer_;
    // NaN marks "no number", so any real default can be told apart from a converted value.
    const double d = asDouble(std::nan(""));
    // The bound lies just below 2^63, about 9.223e18, so the cast below cannot overflow. The cast
    // drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (std::isnan(d) || d >= 9.2e18 || d <= -9.2e18) return def;
    return static_cast<int64_t>(d);
}

int Value::asInt(int def) const {
    const int64_t i = asInt64(static_cast<int64_t>(def));
    // A value outside the 32-bit range gives the default instead of wrapping: 3000000000 returns
    // def.
    if (i > INT32_MAX || i < INT32_MIN) return def;
    return static_cast<int>(i);
}

float Value::asFloat(float def) const {
    return static_cast<float>(asDouble(def));
}

bool Value::asBool(bool def) const {
    switch (type_) {
        case Type::BOOLEAN:
            return boolean_;
        case Type::INTEGER:
            return integer_ != 0;
        case Type::REAL:
            return real_ != 0.0;
        case Type::STRING: {
            // The words match exactly, so "TRUE" is not recognised here; it is no number either
            // and ends up as def.
            if (string_ == "true" || string_ == "YES" || string_ == "yes") return true;
            if (string_ == "false" || string_ == "NO" || string_ == "no") return false;
            double d = 0.0;
            return parseNumber(string_, &d) ? d != 0.0 : def;
        }
        default:
            return def;
    }
}

// Searches in insertion order; keys_[i] belongs to items_[i]. The pointer refers into items_, so
// adding a key may invalidate it.
const Value* Value::find(const std::string& key) const {
    if (type_ != Type::DICT) return nullptr;
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) return &items_[i];
    }
    return nullptr;
}

const Value& Value::operator[](const std::string& key) const {
    const Value* v = find(key);
    // A missing key, or a value that is not a dictionary, gives the shared empty value. Lookups
    // can therefore be chained, as in v["a"]["b"], without checking each level.
    return v ? *v : nullValue();
}

void Value::set(const std::string& key, Value value) {
    if (type_ != Type::DICT) return;
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) {
            // The entry keeps its original position; only its value changes.
            items_[i] = std::move(value);
            return;
        }
    }
    keys_.push_back(key);
    items_.push_back(std::move(value));
}

void Value::append(Value value) {
    // Ignored for anything but an array, so items_ never gains an entry without a key in a
    // dictionary.
    if (type_ == Type::ARRAY) items_.push_back(std::move(value));
}

// --- parser ------------------------------------------------------------------

namespace {

bool parseLabelled(const char* data, size_t size, Value* out, const char* label) {
    if (!out) return false;
    *out = Value();
    tinyxml2::XMLDocument doc;
    if (!data || doc.Parse(data, size) != tinyxml2::XML_SUCCESS) {
        log("PlistParser: %s is not well-formed XML (%s)", label, data ? doc.ErrorStr() : "no data");
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    // The <plist> wrapper is optional, and only its first child element is read.
    if (root && std::strcmp(root->Name(), "plist") == 0) root = root->FirstChildElement();
    if (!root) {
        log("PlistParser: %s holds no value", label);
        return false;
    }
    std::string error;
    // Built apart from *out, so a file that fails halfway leaves the caller an empty Value and not
    // part of a tree.
    Value v;
    if (!readElement(root, &v, 0, &error)) {
        log("PlistParser: %s: %s", label, error.c_str());
        return false;
    }
    *out = std::move(v);
    return true;
}

}  // namespace

bool PlistParser::parseData(const char* data, size_t size, Value* out) {
    return parseLabelled(data, size, out, "property list");
}

bool PlistParser::parseFile(const std::string& file, Value* out) {
    std::vector<unsigned char> bytes;
    // An empty file is reported in the same way as an unreadable one.
    if (!FileUtils::getInstance()->getContents(file, &bytes) || bytes.empty()) {
        log("PlistParser: cannot read %s", file.c_str());
        // Clears the caller's value here because parseLabelled(), which otherwise does so, is not
        // reached.
        if (out) *out = Value();
        return false;
    }
    return parseLabelled(reinterpret_cast<const char*>(bytes.data()), bytes.size(), out, file.c_str());
}

}  // namespace engine

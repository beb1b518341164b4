// Reads XML property lists (sprite atlases, particle files) into a tree of
// values: dict, array, string, integer, real, true/false (date and data come
// through as their text). Dicts keep their keys in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class PlistParser {
public:
    class Value {
    public:
        enum class Type { NONE, DICT, ARRAY, STRING, INTEGER, REAL, BOOLEAN };

        Value() = default;
        static Value makeString(std::string s);
        static Value makeInteger(int64_t i);
        static Value makeReal(double d);
        static Value makeBoolean(bool b);
        static Value makeDict();
        static Value makeArray();

        Type getType() const { return type_; }
        bool isNull() const { return type_ == Type::NONE; }
        bool isDict() const { return type_ == Type::DICT; }
        bool isArray() const { return type_ == Type::ARRAY; }
        bool isString() const { return type_ == Type::STRING; }
        bool isNumber() const { return type_ == Type::INTEGER || type_ == Type::REAL; }

        // Conversions: numbers, booleans and numeric strings into each other;
        // anything else gives the default.
        std::string asString() const;
        int asInt(int def = 0) const;
        int64_t asInt64(int64_t def = 0) const;
        float asFloat(float def = 0.0f) const;
        double asDouble(double def = 0.0) const;
        bool asBool(bool def = false) const;

        // Dicts: the value of a key, or null when absent (or not a dict).
        const Value* find(const std::string& key) const;
        // The value of a key, or a null value.
        const Value& operator[](const std::string& key) const;
        // Dict entries and array items by index.
        size_t size() const { return items_.size(); }
        const std::string& keyAt(size_t i) const { return keys_[i]; }
        const Value& at(size_t i) const { return items_[i]; }

        // Building.
        void set(const std::string& key, Value value);  // dicts
        void append(Value value);                       // arrays

    private:
        Type type_ = Type::NONE;
        std::string string_;
        int64_t integer_ = 0;
        double real_ = 0.0;
        bool boolean_ = false;
        std::vector<std::string> keys_;  // dicts
        std::vector<Value> items_;       // dict values or array items
    };

    // Through FileUtils (search paths, decode hook). False, with one log line,
    // for a missing file or malformed content.
    static bool parseFile(const std::string& file, Value* out);
    static bool parseData(const char* data, size_t size, Value* out);
    static bool parseString(const std::string& xml, Value* out) {
        return parseData(xml.data(), xml.size(), out);
    }
};

}  // namespace engine

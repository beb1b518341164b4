// A small streaming JSON writer for the driver's answers: one object per
// line, values keeping their types, reals as the shortest decimal that reads
// back to the same float or double.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(const std::string& name);

    JsonWriter& value(bool v);
    JsonWriter& value(int v);
    JsonWriter& value(long v);
    JsonWriter& value(long long v);
    JsonWriter& value(unsigned v);
    JsonWriter& value(unsigned long v);
    JsonWriter& value(unsigned long long v);
    JsonWriter& value(float v);
    JsonWriter& value(double v);
    JsonWriter& value(const std::string& v);
    JsonWriter& value(const char* v);
    JsonWriter& null();
    // Inserts already-encoded JSON as one value.
    JsonWriter& raw(const std::string& json);

    const std::string& str() const { return out_; }

    // A JSON string literal; bytes that are not well-formed UTF-8 become
    // U+FFFD, one for each, so an answer is always valid UTF-8.
    static std::string quote(const std::string& text);
    static std::string formatFloat(float v);
    static std::string formatDouble(double v);

private:
    void separate();

    std::string out_;
    // One entry per open container: true once it has a member.
    std::vector<bool> hasMember_;
    bool afterKey_ = false;
};

}  // namespace host

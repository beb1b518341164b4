// A line of the headless driver: its words and every reading of a word the
// commands use, and the JSON string an answer makes of a word, which must be
// valid UTF-8 and read back as the word (when the word is UTF-8).
#include <rapidjson/document.h>
#include <rapidjson/encodings.h>
#include <rapidjson/memorystream.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/CommandWords.h"
#include "host/JsonWriter.h"

namespace {

using engine::JavaValue;

struct Discard {
    typedef char Ch;
    void Put(char) {}
};

bool isUtf8(const std::string& text) {
    rapidjson::MemoryStream in(text.data(), text.size());
    Discard out;
    while (in.Tell() < text.size()) {
        if (!rapidjson::UTF8<>::Validate(in, out)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    std::vector<host::CommandWord> words;
    std::string error;
    if (!host::splitCommandWords(line, &words, &error)) return 0;
    for (const host::CommandWord& word : words) {
        long long whole = 0;
        if (host::wordToWhole(word, -1000, 1000000000, &whole) && (whole < -1000 || whole > 1000000000))
            __builtin_trap();
        double real = 0.0;
        if (host::wordToReal(word, 0.0, 1e9, &real) && !(real >= 0.0 && real <= 1e9)) __builtin_trap();
        float f = 0.0f;
        if (host::wordToFloat(word, &f) && !std::isfinite(f)) __builtin_trap();
        JavaValue value;
        for (JavaValue::Kind kind : {JavaValue::Kind::Bool, JavaValue::Kind::Int, JavaValue::Kind::Long,
                                     JavaValue::Kind::Float, JavaValue::Kind::String}) {
            host::wordToJavaValue(word, kind, &value);
            host::javaKindDescription(kind);
        }
        host::wordToJavaAnswer(word, &value);

        // The answer's form of the word.
        const std::string quoted = host::JsonWriter::quote(word.text);
        rapidjson::Document doc;
        doc.Parse<rapidjson::kParseValidateEncodingFlag>(quoted.data(), quoted.size());
        if (doc.HasParseError() || !doc.IsString()) __builtin_trap();
        const std::string back(doc.GetString(), doc.GetStringLength());
        if (isUtf8(word.text) && back != word.text) __builtin_trap();
    }
    return 0;
}

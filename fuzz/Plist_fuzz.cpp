// The property-list reader behind atlases and particle files.
#include <cstddef>
#include <cstdint>

#include "engine/assets/PlistParser.h"
#include "fuzz/FuzzSupport.h"

namespace {

using Value = engine::PlistParser::Value;

// Every conversion of every value, depth first.
void walk(const Value& v) {
    v.asString();
    v.asInt();
    v.asInt64();
    v.asFloat();
    v.asDouble();
    v.asBool();
    for (size_t i = 0; i < v.size(); ++i) {
        if (v.isDict()) {
            if (v.find(v.keyAt(i)) == nullptr) __builtin_trap();
        }
        walk(v.at(i));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpEngine();
    Value root;
    if (engine::PlistParser::parseData(reinterpret_cast<const char*>(data), size, &root)) walk(root);
    return 0;
}

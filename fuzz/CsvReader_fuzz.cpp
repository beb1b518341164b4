// The CSV reader of every table and chart, and the number conversions and
// list splitting its callers apply to the fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/data/FieldNumber.h"
#include "Classes/data/GCCsvHelper.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpEngine();
    GCCsvHelper csv;
    csv.parseText(reinterpret_cast<const char*>(data), size, "fuzz");
    if (csv.getRowCount() > GCCsvHelper::kMaxRows) __builtin_trap();
    // Every field, and one past each end.
    for (int r = 0; r <= csv.getRowCount(); ++r) {
        if (r < csv.getRowCount() && csv.rows[r].size() > static_cast<size_t>(GCCsvHelper::kMaxFields))
            __builtin_trap();
        for (int c = 0; c <= csv.maxColumnCount; ++c) {
            const char* field = csv.getData(static_cast<unsigned>(r), static_cast<unsigned>(c));
            fieldToInt(field);
            fieldToDouble(field);
            fieldToFloat(field);
            fieldToTruncatedInt(field);
        }
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    split(text, "_");
    split(text, "/");
    // The field readers at any start position, as callers may use them.
    std::string field;
    const int start = size > 0 ? data[0] % 16 : 0;
    csv.getFieldWithQuoted(text, field, start);
    csv.getFieldNoQuoted(text, field, start);
    return 0;
}

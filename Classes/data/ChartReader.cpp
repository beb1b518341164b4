/*
 * Turns the parsed cells of a chart into note records. For each row, readRows gathers the values
 * as doubles and passes them to refusedNote; only an accepted row is narrowed to float and becomes
 * a record. Neither function keeps state between calls.
 */
#include "Classes/data/ChartReader.h"

#include <algorithm>
#include <cmath>

#include "Classes/data/BlockAttribute.h"
#include "Classes/data/FieldNumber.h"
#include "Classes/data/GCCsvHelper.h"
#include "engine/base/Log.h"

namespace {

// Both ends are inclusive; NaN and infinities fail.
bool within(double v, double lo, double hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

}  // namespace

// The first failed check decides the reason, a string literal the caller must not free.
const char* ChartReader::refusedNote(double posX, double newTime, double newLen, double bpm, double speed,
                                     double other) {
    if (!within(newTime, 0.0, kMaxTime)) return "time out of range";
    if (!within(posX, -kMaxMagnitude, kMaxMagnitude)) return "position out of range";
    if (!within(newLen, -kMaxBlockSize, kMaxBlockSize)) return "type code out of range";
    // This bound alone is not enough for long blocks: other 63 passes here, but with type 3 it
    // makes 63 + 2 = 65 and is refused next.
    if (!within(other, -kMaxBlockSize, kMaxBlockSize)) return "other value out of range";
    // A type-3 long block (as play reads the stored float) is as long as its
    // other value plus two.
    if (static_cast<float>(newLen) == 3.0f && std::max(other, 0.0) + 2.0 > kMaxBlockSize)
        return "long block too long";
    if (!within(bpm, -kMaxMagnitude, kMaxMagnitude)) return "bpm out of range";
    if (!within(speed, -kMaxSpeed, kMaxSpeed)) return "speed out of range";
    return nullptr;
}

std::vector<BlockAttribute*> ChartReader::readRows(const GCCsvHelper& csv, const std::string& name) {
    std::vector<BlockAttribute*> list;
    const int rows = csv.getRowCount();
    // An exclusive bound, one higher to make up for the header row. Refused rows use up the limit
    // too, since it counts rows and not records.
    const int last = std::min(rows, kMaxNotes + 1);
    list.reserve(last > 0 ? static_cast<size_t>(last - 1) : 0);
    const int columns = std::min(csv.maxColumnCount, 8);
    for (int r = 1; r < last; ++r) {
        // Declared inside the loop so that no value carries over from the previous row.
        double posX = 0.5, newTime = 0.0, newLen = 0.0, bpm = 0.0, speed = 0.0, other = 0.0;
        const char* sound = "";
        for (int c = 1; c < columns; ++c) {
            const char* text = csv.getData(r, c);
            // Skipping keeps the default: an empty position stays 0.5, where converting the empty
            // text would give 0.
            if (text[0] == '\0') continue;
            switch (c) {
                case 1:
                    newTime = fieldToDouble(text) / 1000.0;
                    break;
                case 2:
                    posX = fieldToDouble(text) * (1.0 / 512.0);
                    break;
                case 3:
                    newLen = fieldToDouble(text);
                    break;
                case 4:
                    sound = text;
                    break;
                case 5:
                    other = fieldToDouble(text);
                    break;
                case 6:
                    bpm = fieldToDouble(text);
                    break;
                case 7:
                    speed = fieldToDouble(text);
                    break;
                default:
                    break;
            }
        }
        if (const char* refused = refusedNote(posX, newTime, newLen, bpm, speed, other)) {
            engine::log("Chart %s: row %d refused: %s", name.c_str(), r, refused);
            continue;
        }
        list.push_back(BlockAttribute::create(static_cast<float>(posX), static_cast<float>(newTime),
                                              static_cast<float>(newLen), static_cast<float>(bpm),
                                              static_cast<float>(speed), sound, static_cast<float>(other)));
    }
    // With 50010 rows, last is 50001, so rows 50001 to 50009 are reported.
    if (rows > last) {
        engine::log("Chart %s: rows %d to %d refused: more than %d notes", name.c_str(), last, rows - 1,
                    kMaxNotes);
    }
    return list;
}

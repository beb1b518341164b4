// The note rows of a song chart as BlockAttribute records. Row 0 is the
// header; every further row starts from the record's defaults, and for each
// non-empty column: 1 time in milliseconds (÷ 1000), 2 position in 512ths of
// the width, 3 type code, 4 sound key, 5 other, 6 bpm, 7 speed; column 0 and
// columns past 7 are not read.
//
// Charts are downloaded, so a chart may ask for nothing a real song would
// not: a note whose time, position, type code, other value, bpm or speed is
// beyond the limits below (a long block of kMaxBlockSize needs that many
// pieces on screen) is refused, and so is every row past kMaxNotes; each
// refusal is logged and the rest of the chart plays.
#pragma once

#include <string>
#include <vector>

class BlockAttribute;
class GCCsvHelper;

class ChartReader {
public:
    static constexpr int kMaxNotes = 50000;
    // Song time of a note, seconds: a day.
    static constexpr double kMaxTime = 86400.0;
    // The size of a block (type code, or other + 2 for a type-3 long block)
    // and the magnitude of the other value.
    static constexpr double kMaxBlockSize = 64.0;
    static constexpr double kMaxSpeed = 100.0;
    // Position (in widths) and bpm.
    static constexpr double kMaxMagnitude = 1.0e6;

    // The records (autoreleased) of the acceptable note rows, in file order.
    // `name` labels the log lines.
    static std::vector<BlockAttribute*> readRows(const GCCsvHelper& csv, const std::string& name);

    // Why a note with these values is refused, or null when it is not.
    static const char* refusedNote(double posX, double newTime, double newLen, double bpm, double speed,
                                   double other);
};

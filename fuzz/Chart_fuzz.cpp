// A song chart: the downloaded-file check and the reading of its rows, whose
// every record must stay within the chart limits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/data/BlockAttribute.h"
#include "Classes/data/ChartReader.h"
#include "Classes/data/GCCsvHelper.h"
#include "Classes/net/ChartFileCheck.h"
#include "fuzz/FuzzSupport.h"

// Runs the same bytes through the text check and then through the CSV parser and ChartReader. It
// traps when there are more than kMaxNotes notes or when refusedNote gives a reason against one of
// them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpEngine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string reason;
    // The verdict is ignored, so the rows are read even from text that this check refuses.
    ChartFileCheck::isChartText(text, &reason);

    GCCsvHelper csv;
    csv.parseText(text.data(), text.size(), "fuzz");
    const std::vector<BlockAttribute*> notes = ChartReader::readRows(csv, "fuzz");
    if (notes.size() > static_cast<size_t>(ChartReader::kMaxNotes)) __builtin_trap();
    for (const BlockAttribute* b : notes) {
        // A null result means the note is accepted.
        if (ChartReader::refusedNote(b->getBlockPosX(), b->getBlockNewTime(), b->getBlockNewLen(),
                                     b->getBlockBpm(), b->getBlockSpeed(), b->getBlockOther()) != nullptr) {
            __builtin_trap();
        }
    }
    // Comes after the last use of the raw pointers in notes, as it clears the autorelease pool.
    rbfuzz::endInput();
    return 0;
}

/*
 * Formats rows as text in memory; saving it is left to the caller.
 */
#include "Classes/import/ChartWriter.h"

#include <cstdio>

std::string ChartWriter::write(const std::vector<ChartRow>& rows, int bpm) {
    std::string text = kHeader;
    text += '\n';
    char line[128];
    int id = 1;
    for (const ChartRow& r : rows) {
        // Ids follow the order given; nothing is sorted here.
        std::snprintf(line, sizeof(line), "%d,%d,%d,%d,%s,%d,%d,1\n", id++, r.timeMs, r.posX, r.type,
                      r.sound.c_str(), r.other, bpm);
        text += line;
    }
    return text;
}

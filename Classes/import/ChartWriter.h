// Writes chart rows as the game's chart file: the header
// "id,time,posX,type,sound,other,bpm,speed", then one line per row with its
// number (from 1), time in ms, x in 512ths, type code, sound key, extra
// value, the song's BPM and speed 1; lines end with a line feed.
#pragma once

#include <string>
#include <vector>

#include "Classes/import/ChartRow.h"

class ChartWriter {
public:
    static constexpr const char* kHeader = "id,time,posX,type,sound,other,bpm,speed";

    static std::string write(const std::vector<ChartRow>& rows, int bpm);
};

// One row of a song chart as the chart file holds it (the file's columns are
// id, time in ms, x in 512ths of the width, type code, sound key, extra
// value, BPM and speed; id, BPM and speed are the writer's).
#pragma once

#include <string>

struct ChartRow {
    // Type codes.
    static constexpr int kBlock = 1;
    static constexpr int kSmallBlock = 2;
    static constexpr int kLongBlock = 3;
    static constexpr int kBackgroundCue = 5;

    int timeMs = 0;     // when the block reaches the line
    int posX = 256;     // 512ths of the width
    int type = kBlock;  // type code
    std::string sound;  // shot sound key; "" makes a silent, invisible row
    int other = 0;      // background number of a cue, extra length of a long block

    bool isVisible() const { return type != kBackgroundCue && !sound.empty(); }
};

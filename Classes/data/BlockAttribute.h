// One note of a song chart: where and when a block reaches the judgement
// line, its type code, the stored BPM, its speed factor, its shot-sound key
// and a type-dependent extra value. Records are immutable once a chart is
// loaded; the chart cache of GameData owns them.
#pragma once

#include <string>

#include "Classes/data/ModelProperty.h"
#include "engine/base/Ref.h"

class BlockAttribute : public engine::Ref {
public:
    // A new record (autoreleased) with the seven values set in this order.
    static BlockAttribute* create(float posX, float newTime, float newLen, float bpm, float speed,
                                  const std::string& sound, float other);

    // Horizontal position as a fraction of the window width (0 left, 1 right).
    RB_MODEL_PROPERTY(float, BlockPosX, 0.5f)
    // Song time in seconds at which the block reaches the judgement line.
    RB_MODEL_PROPERTY(float, BlockNewTime, 0.0f)
    // Type code: 5 background cue, 2 short, 3 long (extra length in other),
    // other values a block of that size.
    RB_MODEL_PROPERTY(float, BlockNewLen, 0.0f)
    RB_MODEL_PROPERTY(float, BlockBpm, 0.0f)
    RB_MODEL_PROPERTY(float, BlockSpeed, 0.0f)
    // Shot-sound key; empty makes the block invisible.
    RB_MODEL_TEXT_PROPERTY(BlockSound, "")
    RB_MODEL_PROPERTY(float, BlockOther, 0.0f)

protected:
    friend class engine::Factory;
    BlockAttribute() = default;
};

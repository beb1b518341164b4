// One falling block of the play layer: a sprite that carries its chart
// note's sound key, speed factor, downward velocity and, for a background
// cue, the background number. The play layer moves and judges it every
// frame; the block itself only holds the values.
#pragma once

#include <string>

#include "Classes/data/ModelProperty.h"
#include "engine/base/Factory.h"
#include "engine/scene/Sprite.h"

class BlockSprite : public engine::Sprite {
public:
    // An empty block (no picture yet), autoreleased; null if init fails.
    static BlockSprite* create();

    // Downward speed in points per second, set at spawn.
    float velocity = 10.0f;

    RB_MODEL_PROPERTY(float, IsHit, 0.0f)
    // Margin below the screen after which an unjudged block is dropped.
    RB_MODEL_PROPERTY(float, BlockHeight, 0.0f)
    RB_MODEL_PROPERTY(float, LongBlockNum, 0.0f)
    RB_MODEL_PROPERTY(float, TxDelayTime, 0.1f)
    RB_MODEL_PROPERTY(int, BlockVectorNum, 0)
    RB_MODEL_PROPERTY(float, BlockLengthTime, 0.0f)
    RB_MODEL_PROPERTY(bool, BlockStartMove, false)
    // 0.4 x the window height when the block is made.
    RB_MODEL_PROPERTY(float, BlockPosY, 0.0f)
    // The note's sound key ("empty" and "c99" play no shot sound).
    RB_MODEL_TEXT_PROPERTY(BlockStrName, "empty")
    // True for the segments of a long block.
    RB_MODEL_PROPERTY(bool, BlockIsLong, false)
    // Background number of a background cue; -1 for every other block.
    RB_MODEL_PROPERTY(float, BlockOther, -1.0f)
    // The note's speed factor; sizes the hit boxes.
    RB_MODEL_PROPERTY(float, BlockSpeed, 1.0f)

public:
    // Shows the picture `path` (a sprite frame or an image file, as
    // ozk_CreateSprite finds it); an unknown picture keeps the current one.
    void setPng(const std::string& path);

    // Drops every scheduled callback of the block.
    void onExit() override;

protected:
    friend class engine::Factory;
    BlockSprite();
};

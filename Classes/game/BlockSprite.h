// One falling block of the play layer: a sprite that carries its chart
// note's sound key, speed factor, downward velocity and, for a background
// cue, the background number. The play layer moves and judges it every
// frame; the block itself only holds the values.
#pragma once

#include <string>

#include "engine/scene/Sprite.h"

class BlockSprite : public engine::Sprite {
public:
    // An empty block (no picture yet), autoreleased; null if init fails.
    static BlockSprite* create();

    // Downward speed in points per second, set at spawn.
    float velocity = 10.0f;

    virtual float getIsHit() const { return isHit_; }
    virtual void setIsHit(float value) { isHit_ = value; }
    // Margin below the screen after which an unjudged block is dropped.
    virtual float getBlockHeight() const { return blockHeight_; }
    virtual void setBlockHeight(float value) { blockHeight_ = value; }
    virtual float getLongBlockNum() const { return longBlockNum_; }
    virtual void setLongBlockNum(float value) { longBlockNum_ = value; }
    virtual float getTxDelayTime() const { return txDelayTime_; }
    virtual void setTxDelayTime(float value) { txDelayTime_ = value; }
    virtual int getBlockVectorNum() const { return blockVectorNum_; }
    virtual void setBlockVectorNum(int value) { blockVectorNum_ = value; }
    virtual float getBlockLengthTime() const { return blockLengthTime_; }
    virtual void setBlockLengthTime(float value) { blockLengthTime_ = value; }
    virtual bool getBlockStartMove() const { return blockStartMove_; }
    virtual void setBlockStartMove(bool value) { blockStartMove_ = value; }
    virtual float getBlockPosY() const { return blockPosY_; }
    virtual void setBlockPosY(float value) { blockPosY_ = value; }
    // The note's sound key ("empty" and "c99" play no shot sound).
    virtual const std::string& getBlockStrName() const { return blockStrName_; }
    virtual void setBlockStrName(const std::string& value) { blockStrName_ = value; }
    // True for the segments of a long block.
    virtual bool getBlockIsLong() const { return blockIsLong_; }
    virtual void setBlockIsLong(bool value) { blockIsLong_ = value; }
    // Background number of a background cue; -1 for every other block.
    virtual float getBlockOther() const { return blockOther_; }
    virtual void setBlockOther(float value) { blockOther_ = value; }
    // The note's speed factor; sizes the hit boxes.
    virtual float getBlockSpeed() const { return blockSpeed_; }
    virtual void setBlockSpeed(float value) { blockSpeed_ = value; }

    // Shows the picture `path` (a sprite frame or an image file, as
    // ozk_CreateSprite finds it); an unknown picture keeps the current one.
    void setPng(const std::string& path);

    // Drops every scheduled callback of the block.
    void onExit() override;

protected:
    BlockSprite();

private:
    float isHit_ = 0.0f;
    float blockHeight_ = 0.0f;
    float longBlockNum_ = 0.0f;
    float txDelayTime_ = 0.1f;
    int blockVectorNum_ = 0;
    float blockLengthTime_ = 0.0f;
    bool blockStartMove_ = false;
    float blockPosY_ = 0.0f;
    std::string blockStrName_ = "empty";
    bool blockIsLong_ = false;
    float blockOther_ = -1.0f;
    float blockSpeed_ = 1.0f;
};

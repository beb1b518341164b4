#include "Classes/data/BlockAttribute.h"

BlockAttribute* BlockAttribute::create(float posX, float newTime, float newLen, float bpm, float speed,
                                       const std::string& sound, float other) {
    BlockAttribute* record = new BlockAttribute();
    record->setBlockPosX(posX);
    record->setBlockNewTime(newTime);
    record->setBlockNewLen(newLen);
    record->setBlockBpm(bpm);
    record->setBlockSpeed(speed);
    record->setBlockSound(sound);
    record->setBlockOther(other);
    record->autorelease();
    return record;
}

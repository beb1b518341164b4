/*
 * Fills a note record through its setters inside the factory callback; the callback returns true
 * unconditionally, because range checks on the values happen earlier, in ChartReader::refusedNote.
 */
#include "Classes/data/BlockAttribute.h"

#include "engine/base/Factory.h"

BlockAttribute* BlockAttribute::create(float posX, float newTime, float newLen, float bpm, float speed,
                                       const std::string& sound, float other) {
    return engine::Factory::create<BlockAttribute>([&](BlockAttribute& record) {
        record.setBlockPosX(posX);
        record.setBlockNewTime(newTime);
        record.setBlockNewLen(newLen);
        record.setBlockBpm(bpm);
        record.setBlockSpeed(speed);
        record.setBlockSound(sound);
        record.setBlockOther(other);
        return true;
    });
}

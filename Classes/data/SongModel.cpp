/*
 * Makes a song row whose init callback accepts it unchanged.
 */
#include "Classes/data/SongModel.h"

#include "engine/base/Factory.h"

SongModel* SongModel::create() {
    return engine::Factory::create<SongModel>([](SongModel&) { return true; });
}

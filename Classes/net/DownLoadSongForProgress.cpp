/*
 * Builds the progress record through the factory, with initWith putting both values in place
 * during creation.
 */
#include "Classes/net/DownLoadSongForProgress.h"

DownLoadSongForProgress* DownLoadSongForProgress::create(int32_t songId, float progress) {
    return engine::Factory::create<DownLoadSongForProgress>(
        [&](DownLoadSongForProgress& record) { return record.initWith(songId, progress); });
}

bool DownLoadSongForProgress::initWith(int32_t songId, float progress) {
    songId_ = songId;
    progress_ = progress;
    return true;
}

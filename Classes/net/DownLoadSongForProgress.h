// The object of the notification "onShiTingProgress": which preview (its
// preview audio id) and how far its download has come, in percent; -1 when
// the download failed.
#pragma once

#include <cstdint>

#include "engine/base/Factory.h"
#include "engine/base/Ref.h"

class DownLoadSongForProgress : public engine::Ref {
public:
    static DownLoadSongForProgress* create(int32_t songId, float progress);

    virtual int32_t getSongId() const { return songId_; }
    virtual void setSongId(int32_t songId) { songId_ = songId; }
    virtual float getProgress() const { return progress_; }
    virtual void setProgress(float progress) { progress_ = progress; }

protected:
    friend class engine::Factory;
    DownLoadSongForProgress() = default;

private:
    bool initWith(int32_t songId, float progress);

    int32_t songId_ = 0;
    float progress_ = 0.0f;
};

// STAND-IN for the download screen (the modal screen that fetches a song's
// music and chart before the song starts). It keeps the real screen's
// interface (create, setSongStr, setSongID, setFinishCallback; added to the
// running scene at z 10000) so that its callers are final, but it downloads
// nothing: one frame after entering the stage it runs the finish callback
// when the song's files are already on the device
// (GameData::IsNeedDownLoad false), otherwise it logs that the song cannot
// be fetched yet; then it removes itself. While it is up it takes every
// touch. The real screen replaces this file.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

class DownLoadLayer : public engine::Node {
public:
    using Callback = std::function<void(DownLoadLayer*)>;

    static constexpr int kZOrder = 10000;

    static DownLoadLayer* create();
    bool init() override;

    // The music file to fetch ("%d.mp3" of the song's music id).
    const std::string& getSongStr() const { return songStr_; }
    void setSongStr(const std::string& name) { songStr_ = name; }
    int getSongID() const { return songId_; }
    void setSongID(int songId) { songId_ = songId; }
    // Runs once the song's files are present.
    void setFinishCallback(const Callback& callback) { finishCallback_ = callback; }

    void onEnter() override;
    void onExit() override;

protected:
    DownLoadLayer() = default;

private:
    void finish();

    std::string songStr_;
    int songId_ = -1;
    Callback finishCallback_;
    bool done_ = false;
};

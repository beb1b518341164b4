// The rewarded-video round of the menus' unlock buttons: the video is shown
// only when the one video request is free (GameData::addVideoMc), and the
// screen then polls for the result every interval until it has come.
//
//     if (VideoUnlock::start(this, kVideoKey, kPollSeconds, [this](float dt) { updateVideoCallback(dt); },
//                            "SHOP_SKIN_VIDEO", "unlockblock", "homepage")) { ... }
//     void updateVideoCallback(float) {
//         bool rewarded = false;
//         if (!VideoUnlock::ended(this, kVideoKey, &rewarded) || !rewarded) return;
//         ...the reward...
//     }
#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
}  // namespace engine

class VideoUnlock {
public:
    // When the video request is free: schedules `poll` on `owner` every
    // `interval` seconds under `key` and shows the video `placement` with the
    // analytics `type` and `page`. False (and nothing done) otherwise.
    static bool start(engine::Node* owner, const std::string& key, float interval,
                      const std::function<void(float)>& poll, const std::string& placement,
                      const std::string& type, const std::string& page);
    // One poll: false while the result has not come; once it has, stops the
    // polling under `key` and answers true, `rewarded` telling whether the
    // video was watched to its end.
    static bool ended(engine::Node* owner, const std::string& key, bool* rewarded);
};

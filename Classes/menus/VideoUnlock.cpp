/*
 * Runs one rewarded video at a time: start claims the request and sets up polling, and ended reads
 * the result and stops it.
 */
#include "Classes/menus/VideoUnlock.h"

#include "Classes/data/GameData.h"
#include "engine/scene/Node.h"

bool VideoUnlock::start(engine::Node* owner, const std::string& key, float interval,
                        const std::function<void(float)>& poll, const std::string& placement,
                        const std::string& type, const std::string& page) {
    GameData* data = GameData::getInstance();
    // The owner is tested first, so a null owner never claims the request.
    if (owner == nullptr || !data->addVideoMc()) return false;
    owner->schedule(poll, interval, key);
    data->showVideo(placement, type, page);
    return true;
}

bool VideoUnlock::ended(engine::Node* owner, const std::string& key, bool* rewarded) {
    const int result = GameData::getInstance()->takeVideoResult();
    // A pending result leaves the schedule running.
    if (result == GameData::kVideoPending) return false;
    if (owner != nullptr) owner->unschedule(key);
    if (rewarded != nullptr) *rewarded = result == GameData::kVideoRewarded;
    return true;
}

// Interstitial pacing: the server configuration "Rhymblast2_ServerConfig.json"
// sets how often interstitials may show, and AdData keeps the counters and the
// 1-second timer that its three decisions use (the advert flows ask them).
//
// The timer adds up the time since start or since the last granted
// interstitial, and sets the ready flag once that reaches the minimum
// interval ("mServerAdTime"). The daily count of tab interstitials is stored
// ("mCurMainTabLimit") with the day of the year it belongs to ("mCurDay"), and
// starts again at 0 on a new day.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Ref.h"

namespace engine {
class HttpResponse;
}

class AdData : public engine::Ref {
public:
    // Defaults of the server values.
    static constexpr float kDefaultAdTime = 15.0f;
    static constexpr int32_t kDefaultPlayCount = 1;
    static constexpr int32_t kDefaultMainTab = 0;
    static constexpr int32_t kDefaultMainTabLimit = 0;
    static constexpr int32_t kDefaultNuPlayCount = 2;

    // The instance, created and initialised (initKey) on first use; it lives
    // for the process.
    static AdData* getInstance();
    // Drops the instance and its timer and request (tests only).
    static void destroyInstance();

    ~AdData() override;

    // Resets the counters and server values, reads the stored day and daily
    // tab count (resetting the count on a new day), and starts the timer.
    void initKey();

    // Fetches the server configuration at path (no folder). Empty baseUrl or
    // key stand for the deployment settings. Members present in the answer
    // replace the current values; a failed request keeps them.
    void onServerConfiguration(const std::string& path, const std::string& baseUrl, const std::string& key);

    // Whether an interstitial is due now, at the end of a game, on a main-tab
    // switch, and at the end of a new player's game. A grant of the first two
    // restarts the interval.
    bool onShowAdsGame();
    bool onShowAdsTab();
    bool onShowAdsNewUser();

    int32_t getCurDay() const { return curDay_; }
    void setCurDay(int32_t day);  // stores the day and resets the daily tab count
    int32_t getCurMainTabLimit() const { return curMainTabLimit_; }
    void setCurMainTabLimit(int32_t count);

    float getElapsedTime() const { return static_cast<float>(elapsed_); }
    bool getIsReady() const { return ready_; }
    int32_t getGameRequestCount() const { return gameRequestCount_; }
    int32_t getNewUserRequestCount() const { return newUserRequestCount_; }

    float getServerAdTime() const { return serverAdTime_; }
    int32_t getServerPlayCount() const { return serverPlayCount_; }
    int32_t getServerMainTab() const { return serverMainTab_; }
    int32_t getServerMainTabLimit() const { return serverMainTabLimit_; }
    int32_t getServerNuPlayCount() const { return serverNuPlayCount_; }

    // Takes the values of a server-configuration answer's body; what it lacks
    // or cannot be read keeps the current value.
    void readConfiguration(const std::string& body);

private:
    AdData() = default;

    void onTick(float dt);
    void onConfigurationResponse(const std::shared_ptr<engine::HttpResponse>& response);

    int32_t curDay_ = 0;
    double elapsed_ = 0.0;  // seconds since start or the last grant
    int32_t gameRequestCount_ = 0;
    int32_t newUserRequestCount_ = 0;
    int32_t curMainTabLimit_ = 0;
    bool ready_ = false;
    float serverAdTime_ = kDefaultAdTime;
    int32_t serverPlayCount_ = kDefaultPlayCount;
    int32_t serverMainTab_ = kDefaultMainTab;
    int32_t serverMainTabLimit_ = kDefaultMainTabLimit;
    int32_t serverNuPlayCount_ = kDefaultNuPlayCount;

    uint64_t requestId_ = 0;  // the configuration request in flight, 0 when none
};

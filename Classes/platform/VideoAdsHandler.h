// One rewarded-video flow at a time: shows the advert when the Java side has
// one loaded, otherwise asks for one behind a progress overlay
// ("mProgressTouchDialog", z-order 99999 on the running scene) that gives up
// after 5 seconds. The result goes to GameData's video callback number:
// 3 when the reward was earned, 4 when there is none (not loaded in time,
// gone when shown, or closed early). Starting another flow replaces the
// stored callbacks and strings.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

class VideoAdsHandler {
public:
    using Callback = std::function<void(VideoAdsHandler*)>;

    static constexpr const char* kProgressDialogName = "mProgressTouchDialog";
    static constexpr int kProgressDialogZOrder = 99999;
    static constexpr int kLoadTimeoutSeconds = 5;

    static VideoAdsHandler* getInstance();

    virtual ~VideoAdsHandler() = default;

    // Run when the reward is earned / when the video ends without one.
    virtual const Callback& getVideoCancelCallback() const { return cancel_; }
    virtual void setVideoCancelCallback(Callback callback) { cancel_ = std::move(callback); }
    virtual const Callback& getVideoRewardedCallback() const { return rewarded_; }
    virtual void setVideoRewardedCallback(Callback callback) { rewarded_ = std::move(callback); }
    // Run once, just before the advert is shown.
    virtual const Callback& getVideoShowStartCallback() const { return showStart_; }
    virtual void setVideoShowStartCallback(Callback callback) { showStart_ = std::move(callback); }
    // Run when no advert loaded within the time-out.
    virtual const Callback& getVideoTimeoutCallback() const { return timeout_; }
    virtual void setVideoTimeoutCallback(Callback callback) { timeout_ = std::move(callback); }

    // The advert name handed to the Java side ("Unknown" until a flow starts),
    // an extra text nothing reads, and the analytics type and placement.
    const std::string& getName() const { return name_; }
    const std::string& getExtra() const { return extra_; }
    const std::string& getType() const { return type_; }
    const std::string& getPlacement() const { return placement_; }

    // Starts a flow: sends "ad_reward_shouldshow" with "type;placement", then
    // shows the advert if one is loaded, else requests one behind the
    // progress overlay.
    void showVideo(Callback rewarded, Callback cancel, const std::string& name, const std::string& extra,
                   const std::string& type, const std::string& placement);

    // The Java side loaded an advert while the overlay waited: removes the
    // overlay and shows it.
    void onVideoAdsLoaded();
    // Shows the loaded advert, or reports 4 when it is gone.
    void showAvailableVideo();
    // Clears the four callbacks above and the bridge's rewarded callbacks.
    void cleanVideoCallbacks();

private:
    VideoAdsHandler() = default;

    void onLoadTimeout();
    // The video's one result: 3 or 4 into GameData, then the matching
    // callback. The first report wins; later ones find nothing to do.
    void finishVideo(int result);

    Callback cancel_;
    Callback rewarded_;
    Callback showStart_;
    Callback timeout_;
    std::string name_ = "Unknown";
    std::string extra_;
    std::string type_;
    std::string placement_;
};

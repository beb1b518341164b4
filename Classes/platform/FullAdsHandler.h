// One interstitial flow at a time. While the advert is shown (or found
// missing) an invisible touch blocker "dialog_banLayer" (z-order 10000 on the
// running scene) keeps the player off the game; the flow ends at the first of
// the advert's "closed" report, the 0.1 s hand-back when there is nothing to
// show, or the blocker's 5-second time-out. Ending removes the blocker and
// runs the stored callback once; a later report finds nothing to do.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

class FullAdsHandler {
public:
    using Callback = std::function<void()>;

    static constexpr const char* kBlockerName = "dialog_banLayer";
    static constexpr int kBlockerZOrder = 10000;
    // Seconds before the callback runs when there is no advert to show.
    static constexpr float kHandBackDelay = 0.1f;

    static FullAdsHandler* getInstance();

    virtual ~FullAdsHandler() = default;

    // Run when the interstitial flow ends.
    virtual const Callback& getFullCancelCallback() const { return fullCancel_; }
    virtual void setFullCancelCallback(Callback callback) { fullCancel_ = std::move(callback); }
    // Run by onPopScene.
    virtual const Callback& getOnPopSceneCallback() const { return onPopScene_; }
    virtual void setOnPopSceneCallback(Callback callback) { onPopScene_ = std::move(callback); }

    // Sends "ad_inter_shouldshow_new" with the placement, adds the blocker,
    // and shows the interstitial if one is loaded and `skip` is false;
    // otherwise the callback runs 0.1 s later. `flag` is kept, unread.
    void showFull(Callback callback, bool skip, bool flag, const std::string& placement);
    // Sets the bridge's interstitial-closed callback and shows the advert.
    void showAvailableFull();
    // The 0.1 s timer of showFull: unschedules itself and ends the flow.
    void onCallAdsCanceld(float dt);
    // Ends the flow: removes the blocker, runs the callback, cleans up.
    void afterCallAdsCanceld();
    // Clears both callbacks and the flag, unschedules both timers and clears
    // the bridge's interstitial-closed callback.
    void cleanFullCallbacks();

    // The blocker for 0.1 s, then the callback.
    void onPopScene(Callback callback);

    bool getFlag() const { return flag_; }

private:
    FullAdsHandler() = default;

    void addBlocker();
    void removeBlocker();
    void onPopSceneTimer(float dt);

    Callback fullCancel_;
    Callback onPopScene_;
    bool flag_ = false;
};

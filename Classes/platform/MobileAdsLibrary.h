// The bridge to the app's advert class cn/kelpmoor/toolkit/AdmobLibrary: one
// wrapper per static Java method, and the receiver of the Java side's native
// callbacks (banner shown, interstitial closed, rewarded advert loaded,
// viewed or cancelled, app-open advert completed or closed).
//
// The flows (VideoAdsHandler, FullAdsHandler) store a callback for the answer
// they wait for; each stored callback runs at most once: it is cleared before
// it runs, so a callback may store a new one.
//
// The exported callbacks reach the handlers below through NativeCallbacks
// (registerNativeCallbacks), both from the real JNI exports and from the
// host's simulated Java side. Main thread only: the Java side must call them
// on the engine's thread.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"

class MobileAdsLibrary : public engine::Ref {
public:
    static constexpr const char* kJavaClassName = "cn/kelpmoor/toolkit/AdmobLibrary";
    // Every exported callback is this prefix plus the Java method's name.
    static constexpr const char* kExportPrefix = "Java_cn_kelpmoor_toolkit_AdmobLibrary_";

    using Callback = std::function<void()>;
    using AppOpenCompletedCallback = std::function<void(bool, int)>;

    static MobileAdsLibrary* getInstance();

    // Registers the eight exported callbacks with NativeCallbacks (replacing
    // earlier registrations, so calling it again is harmless). Start-up calls
    // it once.
    static void registerNativeCallbacks();

    virtual bool getIsBannerShow() const { return isBannerShow_; }
    virtual void setIsBannerShow(bool show) { isBannerShow_ = show; }
    virtual const std::string& getJavaClassName() const { return javaClassName_; }
    virtual void setJavaClassName(const std::string& name) { javaClassName_ = name; }
    // Whether the last interstitial was closed by a click.
    virtual bool getIsClickCloseFinish() const { return isClickCloseFinish_; }
    virtual void setIsClickCloseFinish(bool closed) { isClickCloseFinish_ = closed; }

    // --- Java static methods -------------------------------------------------
    void initializeMobileAds();                       // ()V
    void requestBannerAds();                          // ()V
    void setBannerIsTop(bool top);                    // (Z)V
    bool getBannerIsTop();                            // ()Z
    void setBannerVisible(bool visible);              // (Z)V
    float getBannerHeight();                          // ()F
    void setHorizontalAlignment(int alignment);       // (I)V
    void requestFullAds();                            // ()V
    bool isFullAdLoaded();                            // ()Z
    void doShowFullAd();                              // ()V; clears the click-close flag first
    void requestRewardedAds();                        // ()V
    bool isRewardedAdLoaded();                        // ()Z
    void showRewardedAd(const std::string& name);     // (Ljava/lang/String;)V
    void requestAppOpenAds();                         // ()V
    void doShowAppOpenAds();                          // showAppOpenAdIfAvailable ()V
    void checkAppOpenAdsAvailable();                  // ()V
    void setIsRemoveAdsNoShowAppOpenAds(bool value);  // (Z)V
    void setIsFirstOpenGame(bool first);              // (Z)V

    // --- stored callbacks (each runs once, then is cleared) ------------------
    void setInterstitialClosedCallback(Callback callback) { interstitialClosed_ = std::move(callback); }
    void setRewardedAdLoadedCallback(Callback callback) { rewardedLoaded_ = std::move(callback); }
    void setRewardedAdViewedCallback(Callback callback) { rewardedViewed_ = std::move(callback); }
    void setRewardedAdCanceledCallback(Callback callback) { rewardedCanceled_ = std::move(callback); }
    void setAppOpenAdsCompletedCallback(AppOpenCompletedCallback callback) {
        appOpenCompleted_ = std::move(callback);
    }
    void setAppOpenAdsClosedCallback(Callback callback) { appOpenClosed_ = std::move(callback); }

    bool hasInterstitialClosedCallback() const { return static_cast<bool>(interstitialClosed_); }
    bool hasRewardedAdLoadedCallback() const { return static_cast<bool>(rewardedLoaded_); }
    bool hasRewardedAdViewedCallback() const { return static_cast<bool>(rewardedViewed_); }
    bool hasRewardedAdCanceledCallback() const { return static_cast<bool>(rewardedCanceled_); }

    // Clears the interstitial-closed and the three rewarded callbacks.
    void cleanRewardedCallbacks();

    // --- handlers of the exported callbacks ----------------------------------
    // Banner-shown flag = true; posts "onBannerShow".
    void onBannerShow();
    // Click-close flag = false; runs the interstitial-closed callback.
    void onInterstitialClosed();
    // Click-close flag = true; runs the interstitial-closed callback.
    void onInterstitialClickClosed();
    void onRewardedAdViewed();
    void onRewardedAdCanceled();
    // Runs the rewarded-loaded callback; posts "change_video_visible".
    void onRewardedAdLoadedFinish();
    void onAppOpenAdsCompleted(bool completed, int value);
    void onAppOpenAdsClosed();

private:
    MobileAdsLibrary() = default;

    std::string javaClassName_ = kJavaClassName;
    Callback interstitialClosed_;
    Callback rewardedLoaded_;
    Callback rewardedViewed_;
    Callback rewardedCanceled_;
    AppOpenCompletedCallback appOpenCompleted_;
    Callback appOpenClosed_;
    bool isClickCloseFinish_ = false;
    bool isBannerShow_ = false;
};

package cn.kelpmoor.toolkit;

import rhymblast2.harness.Calls;

/**
 * The app's advert class as the module uses it: each static method records
 * its call (and answers what the test set); the native methods are the
 * module's exported callbacks.
 */
public final class AdmobLibrary {
    private static final String C = "AdmobLibrary";

    private AdmobLibrary() {}

    public static void initializeMobileAds() { Calls.record(C, "initializeMobileAds"); }

    public static void requestBannerAds() { Calls.record(C, "requestBannerAds"); }

    public static void setBannerIsTop(boolean top) { Calls.record(C, "setBannerIsTop", top); }

    public static boolean getBannerIsTop() { return Calls.asBoolean(Calls.record(C, "getBannerIsTop")); }

    public static void setBannerVisible(boolean visible) { Calls.record(C, "setBannerVisible", visible); }

    public static float getBannerHeight() { return Calls.asFloat(Calls.record(C, "getBannerHeight")); }

    public static void setHorizontalAlignment(int alignment) {
        Calls.record(C, "setHorizontalAlignment", alignment);
    }

    public static void requestFullAds() { Calls.record(C, "requestFullAds"); }

    public static boolean isFullAdLoaded() { return Calls.asBoolean(Calls.record(C, "isFullAdLoaded")); }

    public static void doShowFullAd() { Calls.record(C, "doShowFullAd"); }

    public static void requestRewardedAds() { Calls.record(C, "requestRewardedAds"); }

    public static boolean isRewardedAdLoaded() {
        return Calls.asBoolean(Calls.record(C, "isRewardedAdLoaded"));
    }

    public static void showRewardedAd(String name) { Calls.record(C, "showRewardedAd", name); }

    public static void requestAppOpenAds() { Calls.record(C, "requestAppOpenAds"); }

    public static void showAppOpenAdIfAvailable() { Calls.record(C, "showAppOpenAdIfAvailable"); }

    public static void checkAppOpenAdsAvailable() { Calls.record(C, "checkAppOpenAdsAvailable"); }

    public static void setIsRemoveAdsNoShowAppOpenAds(boolean removed) {
        Calls.record(C, "setIsRemoveAdsNoShowAppOpenAds", removed);
    }

    public static void setIsFirstOpenGame(boolean first) { Calls.record(C, "setIsFirstOpenGame", first); }

    public static native void onBannerShow();

    public static native void onInterstitialClosed();

    public static native void onInterstitialClickClosed();

    public static native void onRewardedAdViewed();

    public static native void onRewardedAdCanceled();

    public static native void onRewardedAdLoadedFinish();

    public static native void onAppOpenAdsCompleted(boolean completed, int value);

    public static native void onAppOpenAdsClosed();
}

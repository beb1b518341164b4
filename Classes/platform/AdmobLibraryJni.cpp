// The native methods of cn/kelpmoor/toolkit/AdmobLibrary as the JVM finds
// them. Each one only converts its Java arguments and hands them to the
// handler registered in NativeCallbacks (MobileAdsLibrary), so the phone and
// the desktop host run the same code.
#include <jni.h>

#include <string>

#include "Classes/platform/MobileAdsLibrary.h"
#include "engine/base/Log.h"
#include "engine/java/NativeCallbacks.h"

namespace {

void forward(const char* method, const engine::JavaArgs& args) {
    const std::string name = std::string(MobileAdsLibrary::kExportPrefix) + method;
    auto* registry = engine::NativeCallbacks::getInstance();
    // A callback that arrives before start-up registered the handlers still
    // reaches them.
    if (!registry->has(name)) MobileAdsLibrary::registerNativeCallbacks();
    if (!registry->invoke(name, args)) engine::log("AdmobLibrary: native callback %s was not run", method);
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_AdmobLibrary_onBannerShow(JNIEnv*, jclass) {
    forward("onBannerShow", {});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_AdmobLibrary_onInterstitialClosed(JNIEnv*, jclass) {
    forward("onInterstitialClosed", {});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_AdmobLibrary_onInterstitialClickClosed(JNIEnv*, jclass) {
    forward("onInterstitialClickClosed", {});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_AdmobLibrary_onRewardedAdViewed(JNIEnv*, jclass) {
    forward("onRewardedAdViewed", {});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_AdmobLibrary_onRewardedAdCanceled(JNIEnv*, jclass) {
    forward("onRewardedAdCanceled", {});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_AdmobLibrary_onRewardedAdLoadedFinish(JNIEnv*, jclass) {
    forward("onRewardedAdLoadedFinish", {});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_AdmobLibrary_onAppOpenAdsCompleted(JNIEnv*, jclass,
                                                                                   jboolean completed,
                                                                                   jint value) {
    forward("onAppOpenAdsCompleted", {engine::JavaValue::ofBool(completed != JNI_FALSE),
                                      engine::JavaValue::ofInt(static_cast<int>(value))});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_AdmobLibrary_onAppOpenAdsClosed(JNIEnv*, jclass) {
    forward("onAppOpenAdsClosed", {});
}

}  // extern "C"

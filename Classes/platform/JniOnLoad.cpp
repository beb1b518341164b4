// The module's entry for the JVM: when the app loads librhymblast2.so, calls
// to its Java classes start going through JNI. The app's classes are named
// here so that the VM's class loader for them (the app's, which a thread
// the engine starts cannot otherwise reach) is kept at load time.
#include <jni.h>

#include "Classes/platform/DeviceManager.h"
#include "Classes/platform/FirebaseAnalyticsService.h"
#include "Classes/platform/FunctionLibrary.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "Classes/platform/MultiplayerServicePlatform.h"
#include "engine/java/JniJava.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    return engine::JniJava::onLoad(vm,
                                   {FunctionLibrary::kJavaClassName, MobileAdsLibrary::kJavaClassName,
                                    FirebaseAnalyticsService::kJavaClassName, DeviceManager::kJavaClassName,
                                    MultiplayerServicePlatform::kJavaClassName});
}

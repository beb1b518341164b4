// The native methods of cn/kelpmoor/toolkit/MultiplayerGameService as the JVM
// finds them. Each one only converts its Java arguments and hands them to the
// handler registered in NativeCallbacks (MultiplayerServicePlatform), so the
// phone and the desktop host run the same code.
#include <jni.h>

#include <string>

#include "Classes/platform/MultiplayerServicePlatform.h"
#include "engine/base/Log.h"
#include "engine/java/JniJava.h"
#include "engine/java/NativeCallbacks.h"

namespace {

using engine::JavaValue;

void forward(const char* method, const engine::JavaArgs& args) {
    const std::string name = std::string(MultiplayerServicePlatform::kExportPrefix) + method;
    auto* registry = engine::NativeCallbacks::getInstance();
    // A callback that arrives before anything registered the handlers still
    // reaches them.
    if (!registry->has(name)) MultiplayerServicePlatform::registerNativeCallbacks();
    if (!registry->invoke(name, args)) {
        engine::log("MultiplayerGameService: native callback %s was not run", method);
    }
}

JavaValue boolean(jboolean value) {
    return JavaValue::ofBool(value != JNI_FALSE);
}

// A null Java string reads as "".
JavaValue text(JNIEnv* env, jstring value) {
    std::string s;
    engine::JniJava::toUtf8(env, value, &s);
    return JavaValue::ofString(std::move(s));
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL
Java_cn_kelpmoor_toolkit_MultiplayerGameService_onGameServiceConnected(JNIEnv*, jclass, jboolean connected) {
    forward("onGameServiceConnected", {boolean(connected)});
}

JNIEXPORT void JNICALL
Java_cn_kelpmoor_toolkit_MultiplayerGameService_onRoomCreationFinished(JNIEnv*, jclass, jboolean created) {
    forward("onRoomCreationFinished", {boolean(created)});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_MultiplayerGameService_onRoomLeaveFinished(JNIEnv*, jclass,
                                                                                           jboolean left) {
    forward("onRoomLeaveFinished", {boolean(left)});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_MultiplayerGameService_onOpponentJoined(JNIEnv* env, jclass,
                                                                                        jstring name,
                                                                                        jstring avatar) {
    // Only an opponent with both a name and an avatar joins.
    if (!name || !avatar) {
        engine::log("MultiplayerGameService: onOpponentJoined without a name or an avatar was ignored");
        return;
    }
    forward("onOpponentJoined", {text(env, name), text(env, avatar)});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_MultiplayerGameService_onGameStarted(JNIEnv*, jclass,
                                                                                     jint game) {
    forward("onGameStarted", {JavaValue::ofInt(static_cast<int>(game))});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_MultiplayerGameService_onOpponentLeft(JNIEnv*, jclass) {
    forward("onOpponentLeft", {});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_MultiplayerGameService_onMyLeft(JNIEnv*, jclass) {
    forward("onMyLeft", {});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_MultiplayerGameService_onGameMessageReceived(JNIEnv* env,
                                                                                             jclass,
                                                                                             jstring json) {
    // A missing text is an empty one: nothing to read.
    forward("onGameMessageReceived", {text(env, json)});
}

JNIEXPORT void JNICALL Java_cn_kelpmoor_toolkit_MultiplayerGameService_onBattleLeaderboardSynced(
    JNIEnv* env, jclass, jstring board, jint first, jint second) {
    forward("onBattleLeaderboardSynced", {text(env, board), JavaValue::ofInt(static_cast<int>(first)),
                                          JavaValue::ofInt(static_cast<int>(second))});
}

}  // extern "C"

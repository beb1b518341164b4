/*
 * Gives the game access to device functions: most methods are thin calls to a static Java method
 * through JavaBridge. The rest is worked out here: the vibration switch is kept in SettingsStore,
 * the screen shape comes from the window size, and the daily reminder turns the local time into a
 * delay that addNoticfy hands to Java.
 */
#include "Classes/platform/FunctionLibrary.h"

#include "engine/base/Clock.h"
#include "engine/java/JavaBridge.h"
#include "engine/runtime/Director.h"
#include "engine/storage/SettingsStore.h"

using engine::JavaBridge;

FunctionLibrary* FunctionLibrary::getInstance() {
    static FunctionLibrary* instance = new FunctionLibrary();
    return instance;
}

FunctionLibrary::FunctionLibrary() {
    enableShake_ = engine::SettingsStore::getInstance()->getBoolForKey(kEnableShakeKey, true);
}

void FunctionLibrary::doRate() {
    JavaBridge::call<void>(javaClassName_, "doRate");
}

void FunctionLibrary::doShake(int ms) {
    JavaBridge::call<void>(javaClassName_, "doShake", ms);
}

void FunctionLibrary::doSendEmail() {
    JavaBridge::call<void>(javaClassName_, "doSendEmail");
}

void FunctionLibrary::doAlert(const std::string& text) {
    JavaBridge::call<void>(javaClassName_, "alert", text);
}

void FunctionLibrary::openWebUrl(const std::string& url) {
    JavaBridge::call<void>(javaClassName_, "openWebUrl", url);
}

std::string FunctionLibrary::getVersionName() {
    return JavaBridge::call<std::string>(javaClassName_, "getCurVersionName");
}

std::string FunctionLibrary::getReleaseVersion() {
    // The string is the Java method's own name, and JNI lookup is case-sensitive, so the capital G
    // has to stay.
    return JavaBridge::call<std::string>(javaClassName_, "GetReleaseVersion");
}

std::string FunctionLibrary::getCurrentCountry() {
    return JavaBridge::call<std::string>(javaClassName_, "getCurrentCountry");
}

std::string FunctionLibrary::getAppPageInfo() {
    return JavaBridge::call<std::string>(javaClassName_, "getAppPageInfo");
}

bool FunctionLibrary::copyToPhoto(const std::string& path, const std::string& name) {
    return JavaBridge::call<bool>(javaClassName_, "copyToPhoto", path, name);
}

void FunctionLibrary::doShareImage(const std::string& a, const std::string& b, const std::string& c) {
    JavaBridge::call<void>(javaClassName_, "doShareImage", a, b, c);
}

void FunctionLibrary::doOpenStoreUrl(const std::string& url) {
    JavaBridge::call<void>(javaClassName_, "doOpenStoreUrl", url);
}

bool FunctionLibrary::isNetworkConnected() {
    return JavaBridge::call<bool>(javaClassName_, "isNetworkConnected");
}

bool FunctionLibrary::getIsADMOBScreenOut() {
    return JavaBridge::call<bool>(javaClassName_, "getIsADMOBScreenOut");
}

void FunctionLibrary::addNoticfy(int seconds) {
    JavaBridge::call<void>(javaClassName_, "addNoticfy", seconds);
}

bool FunctionLibrary::getEnableShake() {
    // Reads the store again at each call, so a value written under the same key elsewhere is
    // picked up; the member only mirrors the last value read or set.
    enableShake_ = engine::SettingsStore::getInstance()->getBoolForKey(kEnableShakeKey, true);
    return enableShake_;
}

void FunctionLibrary::setEnableShake(bool on) {
    engine::SettingsStore::getInstance()->setBoolForKey(kEnableShakeKey, on);
    enableShake_ = on;
}

bool FunctionLibrary::isDeviceIPhoneX() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    // Guards the division below against a window that has no size yet.
    if (size.width <= 0.0f) return false;
    // Judges by shape alone: 1080 x 2160 gives 2.0 and counts, 1080 x 1920 gives about 1.78 and
    // does not.
    return size.height / size.width >= 2.0f;
}

int FunctionLibrary::getDailyNoticeDelay(int hour, int minute, int second) {
    const int now = hour * 3600 + minute * 60 + second;
    const int target = (hour >= 12 && hour <= 18) ? 19 * 3600 : 12 * 3600;
    int delay = target - now;
    // Past 18:59:59 the noon target lies behind the current time, so a day is added. At 20:00:00
    // that is 43200 - 72000 + 86400 = 57600, and 57660 with the extra minute.
    if (hour > 18) delay += 86400;
    // The extra minute keeps the result at 61 or more for valid times: 11:59:59 gives 1 + 60.
    return delay + 60;
}

void FunctionLibrary::addDailyNotice() {
    // One clock reading supplies all three fields, so they belong to the same moment.
    const engine::DateTime now = engine::Clock::localTime();
    addNoticfy(getDailyNoticeDelay(now.hour, now.minute, now.second));
}

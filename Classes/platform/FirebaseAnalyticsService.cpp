/*
 * Passes analytics events and user properties from the game to static Java methods through
 * JavaBridge. The free functions at the end fetch the shared instance and call its matching
 * method. No call returns a result to the game, and the only state is the Java class name, which
 * is read at each call, so a changed name applies from the next event.
 */
#include "Classes/platform/FirebaseAnalyticsService.h"

#include "engine/java/JavaBridge.h"

FirebaseAnalyticsService* FirebaseAnalyticsService::getInstance() {
    static FirebaseAnalyticsService* instance = new FirebaseAnalyticsService();
    return instance;
}

void FirebaseAnalyticsService::trackEvent(const std::string& name) {
    engine::JavaBridge::call<void>(javaClassName_, "trackEvent", name);
}

void FirebaseAnalyticsService::trackEvent2(const std::string& name, const std::string& key,
                                           const std::string& value) {
    engine::JavaBridge::call<void>(javaClassName_, "trackEvent2", name, key, value);
}

void FirebaseAnalyticsService::trackEvent3(const std::string& name, const std::string& keys,
                                           const std::string& values) {
    engine::JavaBridge::call<void>(javaClassName_, "trackEvent3", name, keys, values);
}

void FirebaseAnalyticsService::setUserProperty(const std::string& name, const std::string& value) {
    engine::JavaBridge::call<void>(javaClassName_, "setUserProperty", name, value);
}

void FirebaseAnalyticsService::trackLevelUp(int level) {
    engine::JavaBridge::call<void>(javaClassName_, "trackLevelUp", level);
}

void track_firebase_event(const std::string& name) {
    FirebaseAnalyticsService::getInstance()->trackEvent(name);
}

void track_firebase_event(const std::string& name, const std::string& key, const std::string& value) {
    FirebaseAnalyticsService::getInstance()->trackEvent2(name, key, value);
}

// Has its own name because its three string parameters are the same as those of the single-pair
// overload. Keys "a;b" with values "1;2" mean a=1 and b=2, so callers must keep both lists in the
// same order and length.
void track_firebase_event_list(const std::string& name, const std::string& keys, const std::string& values) {
    FirebaseAnalyticsService::getInstance()->trackEvent3(name, keys, values);
}

void track_firebase_setproperty(const std::string& name, const std::string& value) {
    FirebaseAnalyticsService::getInstance()->setUserProperty(name, value);
}

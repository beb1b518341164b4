// Analytics events and user properties, handed to the static methods of the
// Java class cn/kelpmoor/toolkit/FirebaseAnalyticsLibrary. Parameters travel
// as text: one key and value, or a ";"-joined key list with a ";"-joined value
// list whose n-th value belongs to the n-th key. A method the Java side lacks
// drops the call silently.
#pragma once

#include <string>

#include "engine/base/Ref.h"

class FirebaseAnalyticsService : public engine::Ref {
public:
    static constexpr const char* kJavaClassName = "cn/kelpmoor/toolkit/FirebaseAnalyticsLibrary";

    static FirebaseAnalyticsService* getInstance();

    const std::string& getJavaClassName() const { return javaClassName_; }
    void setJavaClassName(const std::string& name) { javaClassName_ = name; }

    // trackEvent (Ljava/lang/String;)V
    void trackEvent(const std::string& name);
    // trackEvent2 (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V
    void trackEvent2(const std::string& name, const std::string& key, const std::string& value);
    // trackEvent3 (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V
    void trackEvent3(const std::string& name, const std::string& keys, const std::string& values);
    // setUserProperty (Ljava/lang/String;Ljava/lang/String;)V
    void setUserProperty(const std::string& name, const std::string& value);
    // trackLevelUp (I)V
    void trackLevelUp(int level);

private:
    FirebaseAnalyticsService() = default;

    std::string javaClassName_ = kJavaClassName;
};

// What the rest of the game calls.
void track_firebase_event(const std::string& name);
void track_firebase_event(const std::string& name, const std::string& key, const std::string& value);
void track_firebase_event_list(const std::string& name, const std::string& keys, const std::string& values);
void track_firebase_setproperty(const std::string& name, const std::string& value);

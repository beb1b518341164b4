// The native functions the Java side calls back, by their full exported name
// ("Java_cn_kelpmoor_toolkit_AdmobLibrary_onRewardedAdViewed"). The real
// exported JNI functions and the host's driver (`native NAME ARG...`) both
// go through here, so they reach the same handlers: a JNI shim converts its
// jboolean/jint/jstring arguments to JavaValues and calls invoke(). Main
// thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/java/JavaValue.h"

namespace engine {

class NativeCallbacks {
public:
    using Handler = std::function<void(const JavaArgs& args)>;

    static NativeCallbacks* getInstance();

    // Registers (or replaces) a callback taking arguments of the given kinds.
    // False (nothing registered) for an empty name or a void argument kind.
    bool add(const std::string& exportedName, std::vector<JavaValue::Kind> argumentKinds, Handler handler);
    void remove(const std::string& exportedName);
    bool has(const std::string& exportedName) const;
    // False for an unknown name.
    bool argumentKinds(const std::string& exportedName, std::vector<JavaValue::Kind>* out) const;

    // Runs the callback. False (and nothing runs) for an unknown name or
    // arguments whose count or kinds differ from the registration.
    bool invoke(const std::string& exportedName, const JavaArgs& args);

    std::vector<std::string> names() const;

private:
    struct Entry {
        std::vector<JavaValue::Kind> kinds;
        Handler handler;
    };
    std::map<std::string, Entry> entries_;
};

}  // namespace engine

// The host's stand-in for the app's Java side: records every static call,
// answers as configured (result-type defaults otherwise), reports the
// configured memory size in MB from DeviceLibrary.getTotalMemory ()J, and
// plays adverts: in "viewed" and "canceled" mode rewarded and interstitial
// adverts are loaded, and a shown advert reports back through the exported
// native callbacks 1.0 s of game time later (viewed / cancelled / closed);
// in "none" nothing ever loads. Main thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/java/JavaBackend.h"

namespace engine {

struct JavaCall {
    std::string className;
    std::string method;
    std::string signature;
    JavaArgs args;
};

class SimulatedJava : public JavaBackend {
public:
    enum class AdsMode { Viewed, Canceled, None };

    static constexpr const char* kAdmobClass = "cn/kelpmoor/toolkit/AdmobLibrary";
    static constexpr const char* kDeviceClass = "cn/kelpmoor/toolkit/DeviceLibrary";
    // Seconds between showing an advert and its callback.
    static constexpr double kAdvertSeconds = 1.0;

    bool callStatic(const std::string& className, const std::string& method, const std::string& signature,
                    const JavaArgs& args, JavaValue* result) override;

    // What (class, method) answers from now on, converted to each call's
    // result type (logged and the default when it does not convert). Takes
    // precedence over the simulated memory size and advert loading.
    void setAnswer(const std::string& className, const std::string& method, const JavaValue& value);
    void clearAnswers();

    // Makes (class, method) one that cannot be found: calls to it are not
    // made (nor recorded) and answer the result type's default.
    void setMissing(const std::string& className, const std::string& method, bool missing = true);

    void setTotalMemoryMb(long long mb) { totalMemoryMb_ = mb; }
    long long getTotalMemoryMb() const { return totalMemoryMb_; }

    void setAdsMode(AdsMode mode) { adsMode_ = mode; }
    AdsMode getAdsMode() const { return adsMode_; }
    static bool parseAdsMode(const std::string& text, AdsMode* out);

    // Game time passes; the host calls it once per frame with the frame's
    // dt. Advert callbacks that are due run through NativeCallbacks, in the
    // order their adverts were shown.
    void advance(double seconds);
    size_t pendingCallbackCount() const { return pending_.size(); }

    // The calls since the last takeCalls, oldest first.
    std::vector<JavaCall> takeCalls();

private:
    struct Pending {
        double due;
        std::string exportedName;
    };

    std::vector<JavaCall> calls_;
    std::map<std::string, JavaValue> answers_;  // by "class.method"
    std::set<std::string> missing_;             // by "class.method"
    long long totalMemoryMb_ = 4096;
    AdsMode adsMode_ = AdsMode::Viewed;
    double now_ = 0.0;
    std::vector<Pending> pending_;
};

}  // namespace engine

#include "engine/java/SimulatedJava.h"

#include "engine/base/Log.h"
#include "engine/base/Timing.h"
#include "engine/java/NativeCallbacks.h"

namespace engine {
namespace {

// Keeps the record bounded when nobody reads it (a long window session).
constexpr size_t kMaxRecordedCalls = 100000;

std::string methodKey(const std::string& className, const std::string& method) {
    return className + "." + method;
}

#define RB_ADMOB_CALLBACK(name) "Java_cn_kelpmoor_toolkit_AdmobLibrary_" name

// The adverts of cn/kelpmoor/toolkit/AdmobLibrary. A loading query answers
// true unless the mode is "none". A show, unless the mode is "none",
// reports back after kAdvertSeconds through the callback of the mode: a
// rewarded advert is watched to the end ("viewed") or closed early
// ("canceled"); an interstitial has only one ending, closed. The app-open
// advert and the banner are not used by the game and not simulated.
struct AdvertMethod {
    const char* method;
    bool loadingQuery;
    const char* onViewed;    // a show: callback in "viewed" mode
    const char* onCanceled;  // a show: callback in "canceled" mode
};

const AdvertMethod kAdvertMethods[] = {
    {"isRewardedAdLoaded", true, nullptr, nullptr},
    {"isFullAdLoaded", true, nullptr, nullptr},
    {"showRewardedAd", false, RB_ADMOB_CALLBACK("onRewardedAdViewed"),
     RB_ADMOB_CALLBACK("onRewardedAdCanceled")},
    {"doShowFullAd", false, RB_ADMOB_CALLBACK("onInterstitialClosed"),
     RB_ADMOB_CALLBACK("onInterstitialClosed")},
};

#undef RB_ADMOB_CALLBACK

const AdvertMethod* findAdvertMethod(const std::string& className, const std::string& method) {
    if (className != SimulatedJava::kAdmobClass) return nullptr;
    for (const auto& m : kAdvertMethods) {
        if (method == m.method) return &m;
    }
    return nullptr;
}

}  // namespace

bool SimulatedJava::parseAdsMode(const std::string& text, AdsMode* out) {
    if (text == "viewed")
        *out = AdsMode::Viewed;
    else if (text == "canceled")
        *out = AdsMode::Canceled;
    else if (text == "none")
        *out = AdsMode::None;
    else
        return false;
    return true;
}

bool SimulatedJava::callStatic(const std::string& className, const std::string& method,
                               const std::string& signature, const JavaArgs& args, JavaValue* result) {
    std::vector<JavaValue::Kind> kinds;
    JavaValue::Kind resultKind = JavaValue::Kind::Void;
    if (!JavaValue::parseSignature(signature, &kinds, &resultKind)) return false;
    const std::string key = methodKey(className, method);
    // A missing method is looked up and not found: Java never sees the call.
    if (missing_.count(key)) return false;

    if (calls_.size() >= kMaxRecordedCalls)
        calls_.erase(calls_.begin(), calls_.begin() + kMaxRecordedCalls / 2);
    calls_.push_back({className, method, signature, args});

    const AdvertMethod* advert = findAdvertMethod(className, method);
    auto configured = answers_.find(key);
    if (configured != answers_.end()) {
        if (!configured->second.convert(resultKind, result)) {
            log("SimulatedJava: the answer set for %s does not convert to %s; answering the default",
                key.c_str(), JavaValue::nameOf(resultKind));
            *result = JavaValue::defaultOf(resultKind);
        }
    } else if (className == kDeviceClass && method == "getTotalMemory") {
        *result = JavaValue::ofLong(totalMemoryMb_).as(resultKind);
    } else if (advert && advert->loadingQuery) {
        *result = JavaValue::ofBool(adsMode_ != AdsMode::None).as(resultKind);
    } else {
        *result = JavaValue::defaultOf(resultKind);
    }

    if (advert && !advert->loadingQuery && adsMode_ != AdsMode::None) {
        pending_.push_back(
            {now_ + kAdvertSeconds, adsMode_ == AdsMode::Viewed ? advert->onViewed : advert->onCanceled});
    }
    return true;
}

void SimulatedJava::setAnswer(const std::string& className, const std::string& method,
                              const JavaValue& value) {
    answers_[methodKey(className, method)] = value;
}

void SimulatedJava::clearAnswers() {
    answers_.clear();
}

void SimulatedJava::setMissing(const std::string& className, const std::string& method, bool missing) {
    if (missing) {
        missing_.insert(methodKey(className, method));
    } else {
        missing_.erase(methodKey(className, method));
    }
}

void SimulatedJava::advance(double seconds) {
    now_ += seconds;
    // Callbacks may show another advert; those wait for a later advance.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now_ + kTimeTolerance) {
            due.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& p : due) {
        if (!NativeCallbacks::getInstance()->invoke(p.exportedName, {})) {
            log("SimulatedJava: no native callback %s is registered", p.exportedName.c_str());
        }
    }
}

std::vector<JavaCall> SimulatedJava::takeCalls() {
    std::vector<JavaCall> out;
    out.swap(calls_);
    return out;
}

}  // namespace engine

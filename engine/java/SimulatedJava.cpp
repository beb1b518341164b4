#include "engine/java/SimulatedJava.h"

#include "engine/java/NativeCallbacks.h"

namespace engine {
namespace {

constexpr size_t kMaxRecordedCalls = 100000;

std::string answerKey(const std::string& className, const std::string& method) {
    return className + "." + method;
}

// Which advert a show call plays and which callback reports its end, per
// mode. Loading queries answer true unless the mode is "none".
struct AdvertShow {
    const char* method;
    const char* onViewed;
    const char* onCanceled;
};

const AdvertShow kAdvertShows[] = {
    {"showRewardedAd", "Java_cn_kelpmoor_toolkit_AdmobLibrary_onRewardedAdViewed",
     "Java_cn_kelpmoor_toolkit_AdmobLibrary_onRewardedAdCanceled"},
    {"doShowFullAd", "Java_cn_kelpmoor_toolkit_AdmobLibrary_onInterstitialClosed",
     "Java_cn_kelpmoor_toolkit_AdmobLibrary_onInterstitialClosed"},
};

const char* const kLoadedQueries[] = {"isRewardedAdLoaded", "isFullAdLoaded"};

}  // namespace

bool SimulatedJava::parseAdsMode(const std::string& text, AdsMode* out) {
    if (text == "viewed") *out = AdsMode::Viewed;
    else if (text == "canceled") *out = AdsMode::Canceled;
    else if (text == "none") *out = AdsMode::None;
    else return false;
    return true;
}

bool SimulatedJava::callStatic(const std::string& className, const std::string& method,
                               const std::string& signature, const JavaArgs& args, JavaValue* result) {
    if (calls_.size() >= kMaxRecordedCalls) calls_.erase(calls_.begin(), calls_.begin() + kMaxRecordedCalls / 2);
    calls_.push_back({className, method, signature, args});

    std::vector<JavaValue::Kind> kinds;
    JavaValue::Kind resultKind = JavaValue::Kind::Void;
    if (!JavaValue::parseSignature(signature, &kinds, &resultKind)) return false;

    auto configured = answers_.find(answerKey(className, method));
    if (configured != answers_.end()) {
        *result = configured->second.as(resultKind);
    } else if (className == kDeviceClass && method == "getTotalMemory") {
        *result = JavaValue::ofLong(totalMemoryMb_).as(resultKind);
    } else {
        *result = JavaValue::defaultOf(resultKind);
        if (className == kAdmobClass) {
            for (const char* query : kLoadedQueries) {
                if (method == query) *result = JavaValue::ofBool(adsMode_ != AdsMode::None).as(resultKind);
            }
        }
    }

    if (className == kAdmobClass && adsMode_ != AdsMode::None) {
        for (const auto& show : kAdvertShows) {
            if (method == show.method) {
                scheduleCallback(adsMode_ == AdsMode::Viewed ? show.onViewed : show.onCanceled);
            }
        }
    }
    return true;
}

void SimulatedJava::setAnswer(const std::string& className, const std::string& method, const JavaValue& value) {
    answers_[answerKey(className, method)] = value;
}

void SimulatedJava::clearAnswers() { answers_.clear(); }

void SimulatedJava::scheduleCallback(const std::string& exportedName) {
    pending_.push_back({now_ + kAdvertSeconds, exportedName});
}

void SimulatedJava::advance(double seconds) {
    now_ += seconds;
    // Callbacks may show another advert; those wait for a later advance.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now_ + 1e-6) {
            due.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& p : due) NativeCallbacks::getInstance()->invoke(p.exportedName, {});
}

std::vector<JavaCall> SimulatedJava::takeCalls() {
    std::vector<JavaCall> out;
    out.swap(calls_);
    return out;
}

}  // namespace engine

/*
 * Decides when an interstitial may show, from counters, a one-second timer and limits the server
 * can change. initKey sets the defaults, reads back the stored day and daily tab count and starts
 * the timer, whose ticks set ready_ once the interval is over. The game and tab decisions share
 * ready_ and elapsed_, so a grant by either makes both wait again; the new-user decision uses its
 * own counter alone. A fetched configuration replaces the limits in place and leaves counters and
 * timer running.
 */
#include "Classes/net/AdData.h"

#include <rapidjson/document.h>

#include <cctype>
#include <climits>
#include <cstdlib>

#include "Classes/app/AppSettings.h"
#include "Classes/net/ContentUrl.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/storage/SettingsStore.h"

namespace {

AdData* instance = nullptr;

const char* const kTimerKey = "AdData_pacing";
const char* const kCurDayKey = "mCurDay";
const char* const kCurMainTabLimitKey = "mCurMainTabLimit";
// Durations compare with the engine's tolerance of a microsecond.
constexpr double kTimeTolerance = 1e-6;

// Decimal text to an integer, reading up to the first non-digit (leading
// blanks and a sign allowed); 0 when no digit comes first. Clamped to int32.
int32_t leadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stops as soon as the value is past both int32 bounds, before the long long could
        // overflow. 99999999999 stops at 9999999999 and is clamped to 2147483647, while
        // -2147483648 is still read exactly.
        if (value > static_cast<long long>(INT32_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A member of the configuration as text: the server sends each value as a
// string; a plain JSON number is read the same way.
bool memberText(const rapidjson::Value& object, const char* name, std::string* out) {
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd()) return false;
    const rapidjson::Value& value = it->value;
    if (value.IsString()) {
        out->assign(value.GetString(), value.GetStringLength());
        return true;
    }
    if (value.IsInt64()) {
        *out = std::to_string(value.GetInt64());
        return true;
    }
    // A fraction becomes text such as 2.500000, which leadingInteger then cuts to 2.
    if (value.IsNumber()) {
        *out = std::to_string(value.GetDouble());
        return true;
    }
    engine::log("AdData: %s is neither text nor a number; kept", name);
    return false;
}

}  // namespace

AdData* AdData::getInstance() {
    if (instance == nullptr) {
        instance = new AdData();
        instance->initKey();
    }
    return instance;
}

void AdData::destroyInstance() {
    if (instance == nullptr) return;
    AdData* old = instance;
    // Cleared before the release, so a getInstance call made during the destructor cannot return
    // the dying object.
    instance = nullptr;
    old->release();
}

AdData::~AdData() {
    // The response callback and the timer both hold a plain this, so both are stopped before the
    // object goes.
    if (requestId_ != 0) engine::HttpClient::getInstance()->cancel(requestId_);
    engine::Director::getInstance()->getScheduler()->unschedule(kTimerKey, this);
}

void AdData::initKey() {
    elapsed_ = 0.0;
    gameRequestCount_ = 0;
    newUserRequestCount_ = 0;
    ready_ = false;
    serverAdTime_ = kDefaultAdTime;
    serverPlayCount_ = kDefaultPlayCount;
    serverMainTab_ = kDefaultMainTab;
    serverMainTabLimit_ = kDefaultMainTabLimit;
    serverNuPlayCount_ = kDefaultNuPlayCount;

    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    curMainTabLimit_ = store->getIntegerForKey(kCurMainTabLimitKey, 0);
    curDay_ = store->getIntegerForKey(kCurDayKey, 0);
    const int32_t today = engine::Clock::localTime().yearDay;
    // Tests for a different day, not a later one, because the day of the year falls back at New
    // Year: a stored 364 and a current 2 still reset the count.
    if (today != curDay_) setCurDay(today);

    engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { onTick(dt); },
                                                              static_cast<void*>(this), 1.0f, kTimerKey);
}

void AdData::onTick(float dt) {
    if (ready_) return;
    elapsed_ += dt;
    // With the default 15 seconds, fifteen ticks of 1.0 set the flag; the tolerance keeps a sum
    // that is short by rounding from costing another whole tick.
    if (elapsed_ + kTimeTolerance >= serverAdTime_) ready_ = true;
}

void AdData::setCurDay(int32_t day) {
    curDay_ = day;
    engine::SettingsStore::getInstance()->setIntegerForKey(kCurDayKey, day);
    setCurMainTabLimit(0);
}

void AdData::setCurMainTabLimit(int32_t count) {
    curMainTabLimit_ = count;
    engine::SettingsStore::getInstance()->setIntegerForKey(kCurMainTabLimitKey, count);
}

bool AdData::onShowAdsGame() {
    ++gameRequestCount_;
    // The request is counted even when refused. With a play count of 3 the first two calls fail;
    // if the third comes before ready_ is set, the count stays and the next call after the timer
    // is due is granted. A play count of 0 turns these interstitials off.
    if (serverPlayCount_ == 0 || gameRequestCount_ < serverPlayCount_ || !ready_) return false;
    elapsed_ = 0.0;
    gameRequestCount_ = 0;
    ready_ = false;
    return true;
}

bool AdData::onShowAdsTab() {
    // Needs the server's main-tab value to be exactly 1 and a limit above the stored count, so the
    // defaults of 0 and 0 refuse every request.
    if (serverMainTab_ != 1 || !ready_ || curMainTabLimit_ >= serverMainTabLimit_) return false;
    setCurMainTabLimit(curMainTabLimit_ + 1);
    ready_ = false;
    elapsed_ = 0.0;
    return true;
}

bool AdData::onShowAdsNewUser() {
    ++newUserRequestCount_;
    // Neither the timer nor a reset takes part: with the default 2 the first call is refused and
    // later ones are granted.
    return newUserRequestCount_ >= serverNuPlayCount_;
}

void AdData::onServerConfiguration(const std::string& path, const std::string& baseUrl,
                                   const std::string& key) {
    AppSettings* settings = AppSettings::getInstance();
    const std::string url = makeSignedUrl(baseUrl.empty() ? settings->getContentBaseUrl() : baseUrl,
                                          key.empty() ? settings->getCdnSigningKey() : key, path);
    engine::log("AdData--------0: %s", url.c_str());
    // Drops an older fetch, so its late answer cannot overwrite the newer values or clear the
    // newer request's id.
    if (requestId_ != 0) engine::HttpClient::getInstance()->cancel(requestId_);
    auto request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setTag("AdData");
    request->setResponseCallback(
        [this](engine::HttpClient*, const std::shared_ptr<engine::HttpResponse>& response) {
            requestId_ = 0;
            onConfigurationResponse(response);
        });
    requestId_ = engine::HttpClient::getInstance()->send(request);
}

void AdData::onConfigurationResponse(const std::shared_ptr<engine::HttpResponse>& response) {
    engine::log("AdData--------1");
    if (!response->isSucceed()) {
        engine::log("AdData--------2: %s", response->getErrorBuffer().c_str());
        return;
    }
    const std::string body = response->getResponseDataString();
    engine::log("AdData--------3: %s", body.c_str());
    readConfiguration(body);
}

void AdData::readConfiguration(const std::string& body) {
    // A raw NUL would end the parse early and let a truncated text pass.
    if (body.empty() || body.find('\0') != std::string::npos) return;
    rapidjson::Document doc;
    // The iterative parser does not recurse, so deeply nested input cannot use up the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        engine::log("AdData: server configuration is not a JSON object; defaults kept");
        return;
    }
    const auto config = doc.FindMember("ServerConfiguration");
    if (config == doc.MemberEnd() || !config->value.IsObject()) {
        engine::log("AdData: server configuration has no ServerConfiguration object; defaults kept");
        return;
    }
    const rapidjson::Value& values = config->value;
    std::string text;
    // This value keeps its fraction, so 12.5 stays 12.5; the four counts below are cut to
    // integers.
    if (memberText(values, "mServerAdTime", &text)) serverAdTime_ = std::strtof(text.c_str(), nullptr);
    if (memberText(values, "mServerPlayCount", &text)) serverPlayCount_ = leadingInteger(text);
    if (memberText(values, "mServerMainTab", &text)) serverMainTab_ = leadingInteger(text);
    if (memberText(values, "mServerMainTabLimit", &text)) serverMainTabLimit_ = leadingInteger(text);
    if (memberText(values, "mServerNuPlayCount", &text)) serverNuPlayCount_ = leadingInteger(text);
}

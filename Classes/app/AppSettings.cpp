#include "app/AppSettings.h"

namespace {

// The desktop build ships with no reachable content server: a start-up
// without one finds the check list unreachable and goes on with the
// packaged songs. Real deployments set these.
const char* const kDefaultContentBaseUrl = "https://content.rhymblast2.invalid/";
const char* const kDefaultCdnSigningKey = "rhymblastdesktopsigningkeyqwerty";
const char* const kDefaultTimeServiceUrl = "https://time.rhymblast2.invalid/time";
const char* const kDefaultPrivacyPageUrl = "https://www.rhymblast2.invalid/RhymblastPolicy.html";
const char* const kDefaultTermsPageUrl = "https://www.rhymblast2.invalid/TOS.html";
// Must match the key the content generator scrambles pictures with.
const int kDefaultResourceScrambleKey = 90;

}  // namespace

AppSettings* AppSettings::getInstance() {
    static AppSettings* instance = new AppSettings();
    return instance;
}

AppSettings::AppSettings() {
    reset();
}

void AppSettings::setContentBaseUrl(const std::string& url) {
    contentBaseUrl_ = url;
    if (!contentBaseUrl_.empty() && contentBaseUrl_.back() != '/') contentBaseUrl_ += '/';
}

void AppSettings::reset() {
    contentBaseUrl_ = kDefaultContentBaseUrl;
    cdnSigningKey_ = kDefaultCdnSigningKey;
    timeServiceUrl_ = kDefaultTimeServiceUrl;
    privacyPageUrl_ = kDefaultPrivacyPageUrl;
    termsPageUrl_ = kDefaultTermsPageUrl;
    resourceScrambleKey_ = kDefaultResourceScrambleKey;
}

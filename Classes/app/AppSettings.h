// Deployment settings: where the content server, the time service and the
// web pages are, the CDN signing key and the resource scrambling key. Each
// has a built-in default that the host may override (command line, or the
// environment for the signing key). None is logged.
#pragma once

#include <string>

class AppSettings {
public:
    static AppSettings* getInstance();

    // Secure web address of the content server, ending in "/".
    const std::string& getContentBaseUrl() const { return contentBaseUrl_; }
    void setContentBaseUrl(const std::string& url);

    // 32 lower-case ASCII letters; signs the check list and the server
    // configuration.
    const std::string& getCdnSigningKey() const { return cdnSigningKey_; }
    void setCdnSigningKey(const std::string& key) { cdnSigningKey_ = key; }

    // The public time-stamp service asked after a failed download.
    const std::string& getTimeServiceUrl() const { return timeServiceUrl_; }
    void setTimeServiceUrl(const std::string& url) { timeServiceUrl_ = url; }

    // Privacy-policy and terms-of-service pages.
    const std::string& getPrivacyPageUrl() const { return privacyPageUrl_; }
    void setPrivacyPageUrl(const std::string& url) { privacyPageUrl_ = url; }
    const std::string& getTermsPageUrl() const { return termsPageUrl_; }
    void setTermsPageUrl(const std::string& url) { termsPageUrl_ = url; }

    // XOR key of scrambled pictures (its low 8 bits are used).
    int getResourceScrambleKey() const { return resourceScrambleKey_; }
    void setResourceScrambleKey(int key) { resourceScrambleKey_ = key; }

    // Back to the built-in defaults (tests).
    void reset();

private:
    AppSettings();

    std::string contentBaseUrl_;
    std::string cdnSigningKey_;
    std::string timeServiceUrl_;
    std::string privacyPageUrl_;
    std::string termsPageUrl_;
    int resourceScrambleKey_ = 0;
};

/*
 * Builds time-stamped content URLs whose digest covers key, stamp and path. makeSignedUrl takes
 * the time from the device clock, while makeSignedUrlAt lets the caller supply another one. The
 * same stamp goes into the digest and the address, since the two must agree.
 */
#include "Classes/net/ContentUrl.h"

#include <openssl/evp.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/base/Clock.h"

std::string contentMd5Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1) return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so 0x3f gives 3f.
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0f]);
    }
    return hex;
}

int64_t currentSigningSeconds() {
    return static_cast<int64_t>(std::floor(engine::Clock::now())) + kContentSigningOffsetSeconds;
}

std::string formatSigningTime(int64_t signingSeconds) {
    if (signingSeconds <= 0) return std::string();
    const time_t t = static_cast<time_t>(signingSeconds);
    struct tm utc;
    // The offset is already in the value, so the device's time zone must not be applied too; 28800
    // gives 197001010800.
    if (gmtime_r(&t, &utc) == nullptr) return std::string();
    char text[32];
    const size_t n = strftime(text, sizeof text, "%Y%m%d%H%M", &utc);
    return std::string(text, n);
}

std::string makeSignedUrlAt(const std::string& baseUrl, const std::string& key, const std::string& path,
                            int64_t signingSeconds) {
    const std::string stamp = formatSigningTime(signingSeconds);
    // Without a stamp the caller gets an empty string, not a half-built URL.
    if (stamp.empty()) return std::string();
    return baseUrl + stamp + "/" + contentMd5Hex(key + stamp + "/" + path) + "/" + path;
}

std::string makeSignedUrl(const std::string& baseUrl, const std::string& key, const std::string& path) {
    return makeSignedUrlAt(baseUrl, key, path, currentSigningSeconds());
}

/*
 * Builds the time-stamped, MD5-signed path for a content file and reads such a time stamp back
 * into a number. Signing goes from a moment to its stamp, then to a digest over key, stamp and
 * path, and joins the parts. Reading checks the digits and the calendar, then counts minutes on
 * the same shifted clock. The functions that return text report failure as an empty string, so
 * signedContentPath tests the stamp before it hashes.
 */
#include "tools/content_server/ContentSignature.h"

#include <openssl/evp.h>

#include <ctime>

namespace rbtools {

std::string md5Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1) return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0f]);
    }
    return out;
}

std::string signingTime(std::int64_t epochSeconds) {
    const std::int64_t shifted = epochSeconds + kSigningOffsetSeconds;
    // Moment -28800 shifts to 0 and gives nothing, while moment 0 shifts to 28800 and gives
    // "197001010800".
    if (shifted <= 0) return std::string();
    const std::time_t t = static_cast<std::time_t>(shifted);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return std::string();
    char text[32];
    const size_t n = std::strftime(text, sizeof(text), "%Y%m%d%H%M", &tm);
    return std::string(text, n);
}

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years here start in March, so a leap day comes last and cannot move the days after it.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, April gives (153 * 1 + 2) / 5 = 31, the days of March before it.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

bool parseSigningTime(const std::string& t, std::int64_t* shiftedMinutes) {
    if (t.size() != 12) return false;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
    }
    auto number = [&t](size_t at, size_t len) {
        int n = 0;
        for (size_t i = at; i < at + len; ++i) n = n * 10 + (t[i] - '0');
        return n;
    };
    const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    const int hour = number(8, 2), minute = number(10, 2);
    // The month is checked before daysInMonth uses it as a table index.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59) {
        return false;
    }
    // A null pointer asks for the check alone; "197001010800" stores 480, with the eight hours
    // still in it.
    if (shiftedMinutes) {
        *shiftedMinutes =
            daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 1440 + hour * 60 +
            minute;
    }
    return true;
}

std::string contentSignature(const std::string& key, const std::string& t, const std::string& path) {
    return md5Hex(key + t + "/" + path);
}

std::string signedContentPath(const std::string& key, std::int64_t epochSeconds, const std::string& path) {
    const std::string t = signingTime(epochSeconds);
    if (t.empty()) return std::string();
    return t + "/" + contentSignature(key, t, path) + "/" + path;
}

}  // namespace rbtools

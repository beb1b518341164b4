// Signed URLs of the content server. For a content path P (a file name,
// possibly below a folder, without a leading slash):
//
//   URL = base + T + "/" + md5hex(key + T + "/" + P) + "/" + P
//
// where T is the signing time, the device clock plus eight hours broken down
// as UTC, written "%Y%m%d%H%M". The server accepts a URL only with a key it
// knows and a T close to its own clock.
#pragma once

#include <cstdint>
#include <string>

// The signing clock runs this far ahead of UTC (UTC+8).
constexpr int64_t kContentSigningOffsetSeconds = 28800;

// MD5 (RFC 1321) of data as 32 lower-case hexadecimal digits.
std::string contentMd5Hex(const std::string& data);

// The current signing time: the device clock in whole seconds plus the offset.
int64_t currentSigningSeconds();

// T for a signing time (already offset); empty when it is not positive.
std::string formatSigningTime(int64_t signingSeconds);

// The signed URL of path at this signing time (already offset); empty when the
// signing time is not positive.
std::string makeSignedUrlAt(const std::string& baseUrl, const std::string& key, const std::string& path,
                            int64_t signingSeconds);

// The signed URL of path at the device clock's current time.
std::string makeSignedUrl(const std::string& baseUrl, const std::string& key, const std::string& path);

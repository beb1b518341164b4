// The signed content path the game requests from the content server:
//
//   T + "/" + md5hex(key + T + "/" + P) + "/" + P
//
// T is the device time plus eight hours, broken down as UTC and written
// "%Y%m%d%H%M"; P is the file's path below the server root, without a leading
// slash. The game prepends its base URL (which ends in "/").
#pragma once

#include <cstdint>
#include <string>

namespace rbtools {

// The signing clock runs eight hours ahead of UTC.
constexpr std::int64_t kSigningOffsetSeconds = 28800;

// MD5 (RFC 1321) of data as 32 lower-case hexadecimal digits.
std::string md5Hex(const std::string& data);

// T for a moment given in seconds since 1970 (UTC); empty when the shifted
// time is not positive, as the game then builds no URL.
std::string signingTime(std::int64_t epochSeconds);

// Reads T back: the minutes since 1970 of the shifted clock. False unless T is
// exactly twelve digits naming a real calendar minute of years 1970..9999.
bool parseSigningTime(const std::string& t, std::int64_t* shiftedMinutes);

// The signature of path P at time T with this key.
std::string contentSignature(const std::string& key, const std::string& t, const std::string& path);

// T + "/" + signature + "/" + P for the moment epochSeconds; empty when T is.
std::string signedContentPath(const std::string& key, std::int64_t epochSeconds, const std::string& path);

}  // namespace rbtools

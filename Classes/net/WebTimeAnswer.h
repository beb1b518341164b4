// The answer of the public time-stamp service, asked when a download fails
// in case the device clock is wrong: a JSON object {"data":{"t":"..."}}
// whose text "t" is the time in milliseconds since 1970. Its first ten
// characters are the seconds.
#pragma once

#include <cstdint>
#include <string>

// The seconds since 1970 of an answer. False (and *seconds untouched) for
// anything else: not JSON, no object "data" with a string "t", or a "t"
// shorter than ten characters or with a non-digit among its first ten.
bool readWebTimeSeconds(const std::string& body, int64_t* seconds);

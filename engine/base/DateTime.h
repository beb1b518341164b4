// A moment broken down into calendar fields (local time or UTC).
#pragma once

namespace engine {

struct DateTime {
    int year = 1970;  // full year, e.g. 2026
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;     // 0..23
    int minute = 0;   // 0..59
    int second = 0;   // 0..60 (leap second)
    int weekday = 4;  // 0 = Sunday .. 6 = Saturday
    int yearDay = 0;  // 0..365, 0 = 1 January
};

}  // namespace engine

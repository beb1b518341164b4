// The game's wall clock. By default it reads the real time. Tests and the
// headless host fix it to a start moment with setFixedStart(); from then on
// it moves only through advance(), which the Director calls once per frame
// with the frame's dt, so game time is frames × dt.
//
// Local time follows the process's time zone (TZ). now() may be read from any
// thread; setFixedStart/useRealTime/advance belong to the main thread.
#pragma once

#include <string>

#include "engine/base/DateTime.h"

namespace engine {

class Clock {
public:
    // Seconds since the Unix epoch.
    static double now();
    static DateTime localTime() { return toLocal(now()); }
    static DateTime utcTime() { return toUtc(now()); }

    static DateTime toLocal(double epochSeconds);
    static DateTime toUtc(double epochSeconds);
    // Epoch seconds of a local calendar moment (weekday and yearDay are
    // ignored). False when the fields name no representable moment.
    static bool fromLocal(const DateTime& local, double* epochSeconds);
    // Reads "YYYY-MM-DDTHH:MM:SS" as local time into epoch seconds.
    static bool parseLocal(const std::string& text, double* epochSeconds);
    // "YYYY-MM-DDTHH:MM:SS".
    static std::string formatIso(const DateTime& t);

    static void setFixedStart(double epochSeconds);
    static void useRealTime();
    static bool isFixed();
    // Moves a fixed clock forward; does nothing while the clock is real.
    static void advance(double seconds);
};

}  // namespace engine

#include "engine/base/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/base/Timing.h"

namespace engine {
namespace {

// A fixed clock is its start plus the time advanced since, kept apart so
// that the small steps are not lost against the large epoch value (Kahan
// summation keeps the sum of many 1/60 s steps exact to far below 1 µs).
struct FixedClock {
    std::mutex mutex;
    bool fixed = false;
    double start = 0.0;
    double elapsed = 0.0;
    double compensation = 0.0;
};

FixedClock& fixedClock() {
    static FixedClock* c = new FixedClock();
    return *c;
}

// Whole seconds of an epoch value. Within a microsecond below a whole second
// counts as that second, so sums of frame steps land on the right one.
std::time_t wholeSeconds(double epochSeconds) {
    return static_cast<std::time_t>(std::floor(epochSeconds + kTimeTolerance));
}

DateTime fromTm(const std::tm& tm) {
    DateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.weekday = tm.tm_wday;
    t.yearDay = tm.tm_yday;
    return t;
}

}  // namespace

double Clock::now() {
    {
        FixedClock& c = fixedClock();
        std::lock_guard<std::mutex> lock(c.mutex);
        if (c.fixed) return c.start + c.elapsed;
    }
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

DateTime Clock::toLocal(double epochSeconds) {
    const std::time_t t = wholeSeconds(epochSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return fromTm(tm);
}

DateTime Clock::toUtc(double epochSeconds) {
    const std::time_t t = wholeSeconds(epochSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fromTm(tm);
}

bool Clock::fromLocal(const DateTime& local, double* epochSeconds) {
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return false;
    // mktime normalises out-of-range fields; refuse them instead.
    if (tm.tm_year != local.year - 1900 || tm.tm_mon != local.month - 1 || tm.tm_mday != local.day ||
        tm.tm_hour != local.hour || tm.tm_min != local.minute) {
        return false;
    }
    if (epochSeconds) *epochSeconds = static_cast<double>(t);
    return true;
}

bool Clock::parseLocal(const std::string& text, double* epochSeconds) {
    DateTime t;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                    &t.second, &tail) != 6) {
        return false;
    }
    if (text.size() != 19 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 ||
        t.minute > 59 || t.second > 59 || t.hour < 0 || t.minute < 0 || t.second < 0) {
        return false;
    }
    return fromLocal(t, epochSeconds);
}

std::string Clock::formatIso(const DateTime& t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

void Clock::setFixedStart(double epochSeconds) {
    FixedClock& c = fixedClock();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.fixed = true;
    c.start = epochSeconds;
    c.elapsed = 0.0;
    c.compensation = 0.0;
}

void Clock::useRealTime() {
    FixedClock& c = fixedClock();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.fixed = false;
}

bool Clock::isFixed() {
    FixedClock& c = fixedClock();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.fixed;
}

void Clock::advance(double seconds) {
    FixedClock& c = fixedClock();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.fixed) return;
    const double y = seconds - c.compensation;
    const double t = c.elapsed + y;
    c.compensation = (t - c.elapsed) - y;
    c.elapsed = t;
}

}  // namespace engine

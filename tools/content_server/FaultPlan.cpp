/*
 * Turns the text of one fault into a path and a plan, or into a message saying what is wrong.
 * parseFaultPlan splits off the path, walks the comma-separated options into a local plan, and
 * then rejects combinations that conflict or have no effect. The caller's path and plan are
 * written only after all checks pass, so a failed parse leaves them as they were.
 */
#include "tools/content_server/FaultPlan.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace rbtools {

namespace {

bool readInteger(const std::string& text, long long lo, long long hi, long long* out) {
    // The limit of 15 digits keeps strtoll from overflowing, and a sign or space is refused as a
    // non-digit.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15) {
        return false;
    }
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool readSeconds(const std::string& text, double* out) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The character test lets "1.2.3" through, but strtod stops at the second point, so end is
    // short of the terminator and the text is refused here.
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v) || v <= 0 || v > 86400) return false;
    *out = v;
    return true;
}

}  // namespace

bool parseFaultPlan(const std::string& text, std::string* path, FaultPlan* plan, std::string* error) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        *error = "a fault reads PATH:option=value[,option=value...], got '" + text + "'";
        return false;
    }
    FaultPlan out;
    bool stall = false, stallHead = false;
    const std::string options = text.substr(colon + 1);
    size_t start = 0;
    // The bound includes size() so that a trailing comma yields one last empty item, which fails
    // as an unknown option.
    while (start <= options.size()) {
        size_t end = options.find(',', start);
        if (end == std::string::npos) end = options.size();
        const std::string item = options.substr(start, end - start);
        start = end + 1;
        const size_t eq = item.find('=');
        const std::string name = item.substr(0, eq);
        // An option without "=" gets an empty value, which both readers refuse.
        const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        long long n = 0;
        bool ok = true;
        if (name == "fail") {
            ok = readInteger(value, 1, 1000000, &n);
            out.failTimes = static_cast<int>(n);
        } else if (name == "status") {
            ok = readInteger(value, 400, 599, &n);
            out.failStatus = static_cast<int>(n);
        } else if (name == "stall") {
            // Both stall options write stallSeconds, so the two flags let the check after the loop
            // catch them together in either order.
            ok = readSeconds(value, &out.stallSeconds);
            stall = true;
        } else if (name == "stallhead") {
            ok = readSeconds(value, &out.stallSeconds);
            out.stallBeforeHeaders = stallHead = true;
        } else if (name == "cut") {
            ok = readInteger(value, 0, (1LL << 40), &n);
            out.cutBytes = n;
        } else if (name == "times") {
            ok = readInteger(value, 1, 1000000, &n);
            out.times = static_cast<int>(n);
        } else {
            *error = "unknown fault option '" + name + "' in '" + text +
                     "' (known: fail, status, stall, stallhead, cut, times)";
            return false;
        }
        if (!ok) {
            *error = "bad value for fault option '" + name + "' in '" + text + "'";
            return false;
        }
    }
    if (stall && stallHead) {
        *error = "stall and stallhead exclude each other in '" + text + "'";
        return false;
    }
    // "status=404" or "times=3" alone changes no answer and is refused, whereas "cut=0" counts as
    // a cut.
    if (out.failTimes == 0 && !out.shapesBody()) {
        *error = "fault '" + text + "' does nothing: give fail, stall, stallhead or cut";
        return false;
    }
    *path = text.substr(0, colon);
    *plan = out;
    return true;
}

}  // namespace rbtools

/*
 * Turns command-line arguments into a ServerOptions value, or into a message for the user.
 * parseServerOptions walks the arguments once and fills a local copy, using one small helper for
 * options with a value and one for bare flags. Rules about the root, the frozen clock and the key
 * are checked after the walk, so they do not depend on the order in which different options
 * appear. The result is copied out only on success, which includes a request for help.
 */
#include "tools/content_server/ServerOptions.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace rbtools {

namespace {

bool readInt(const std::string& text, long long lo, long long hi, long long* out) {
    // Eighteen digits always fit in a long long, so strtoll cannot overflow before the range
    // check.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Local wall time "YYYY-MM-DDTHH:MM:SS" in the process's time zone, as the
// game's host takes its --clock.
bool readLocalTime(const std::string& text, std::int64_t* epoch) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // A count of six means that all the fields were read and %c found nothing after them; a
    // trailing character would make it seven.
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) {
        return false;
    }
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value lets mktime work out whether daylight saving applies at that date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return false;
    // mktime normalises out-of-range fields; refuse them instead.
    if (tm.tm_year != y - 1900 || tm.tm_mon != mo - 1 || tm.tm_mday != d || tm.tm_hour != h ||
        tm.tm_min != mi || tm.tm_sec != s) {
        // For example, 30 February comes back from mktime as a day in March, so the month no
        // longer matches.
        return false;
    }
    *epoch = static_cast<std::int64_t>(t);
    return true;
}

}  // namespace

// This text repeats defaults that live in code, such as the key variable's name in
// parseServerOptions and port 0 in ServerOptions, so a change there has to be made here too.
std::string serverUsage() {
    return "usage: rb_content_server --root DIR [options]\n"
           "  --root DIR             directory served (required)\n"
           "  --port N               port on 127.0.0.1; 0 picks a free one (default 0)\n"
           "  --prefix P             path of the base URL, e.g. /rb2/ (default /)\n"
           "  --time-path P          path of the web-time answer (default /time)\n"
           "  --key-env VAR          environment variable holding the CDN key (default RHYMBLAST2_CDN_KEY)\n"
           "  --key KEY              the CDN key itself (visible in the process list: test keys only)\n"
           "  --page-key KEY         key also accepted for paths below gequ/ (the game's page key)\n"
           "  --window-minutes M     accepted distance of a request's time stamp (default 30)\n"
           "  --clock TIME           server clock at start: epoch seconds or local YYYY-MM-DDTHH:MM:SS\n"
           "  --frozen-clock         the clock set with --clock does not advance\n"
           "  --fault PATH:OPTS      inject a fault; OPTS: fail=N,status=S,stall=SEC,stallhead=SEC,cut=BYTES,"
           "times=N\n"
           "  --admin                serve /_admin/ (fault, clear-faults, requests, clear-requests)\n"
           "  --verbose              log every request (method, path, status) to standard error\n";
}

bool parseServerOptions(const std::vector<std::string>& args,
                        const std::function<std::string(const std::string&)>& env, ServerOptions* out,
                        std::string* error) {
    ServerOptions o;
    std::string keyEnv = "RHYMBLAST2_CDN_KEY";
    // An absent --key differs from an empty one: the empty one still takes precedence over the
    // environment and then fails the key check.
    std::optional<std::string> directKey;
    bool rootGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        const size_t eq = name.find('=');
        // Only the first "=" splits, so "--fault=a.png:fail=2" keeps "a.png:fail=2" as its value.
        if (name.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        std::string v;
        // Prefers the text after "=", even when it is empty. Otherwise it takes the next argument
        // and moves i past it, so that the loop does not read it as an option. That argument is
        // taken as it stands: "--root --admin" names a directory called "--admin".
        auto takeValue = [&]() {
            if (inlineValue) {
                v = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                *error = name + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        // Refuses forms such as "--admin=0", which would otherwise switch the option on.
        auto flag = [&]() {
            if (inlineValue) {
                *error = name + " takes no value";
                return false;
            }
            return true;
        };
        long long n = 0;
        if (name == "--help" || name == "-h") {
            if (!flag()) return false;
            o.help = true;
        } else if (name == "--root") {
            if (!takeValue()) return false;
            o.config.root = v;
            // The last --root wins, and an empty one counts as none, even after a usable one.
            rootGiven = !v.empty();
        } else if (name == "--port") {
            if (!takeValue()) return false;
            if (!readInt(v, 0, 65535, &n)) {
                *error = "--port needs a number 0..65535, got '" + v + "'";
                return false;
            }
            o.port = static_cast<int>(n);
        } else if (name == "--prefix") {
            if (!takeValue()) return false;
            o.config.prefix = v;
        } else if (name == "--time-path") {
            if (!takeValue()) return false;
            o.config.timePath = v;
        } else if (name == "--key-env") {
            if (!takeValue()) return false;
            if (v.empty()) {
                *error = "--key-env needs a variable name";
                return false;
            }
            keyEnv = v;
        } else if (name == "--key") {
            if (!takeValue()) return false;
            directKey = v;
        } else if (name == "--page-key") {
            if (!takeValue()) return false;
            o.pageKey = v;
        } else if (name == "--window-minutes") {
            if (!takeValue()) return false;
            // The upper bound is ten years of 366 days, 5270400 minutes, which fits the int it is
            // stored in.
            if (!readInt(v, 0, 10LL * 366 * 24 * 60, &n)) {
                *error = "--window-minutes needs a whole number of minutes, got '" + v + "'";
                return false;
            }
            o.config.windowMinutes = static_cast<int>(n);
        } else if (name == "--clock") {
            if (!takeValue()) return false;
            std::int64_t epoch = 0;
            // Digits alone are epoch seconds. A local time contains dashes, so it fails here and
            // goes on to readLocalTime.
            if (readInt(v, 0, 253402300799LL, &n)) {
                epoch = n;
            } else if (!readLocalTime(v, &epoch)) {
                *error = "--clock needs epoch seconds or YYYY-MM-DDTHH:MM:SS, got '" + v + "'";
                return false;
            }
            o.clockEpoch = epoch;
        } else if (name == "--frozen-clock") {
            if (!flag()) return false;
            o.frozenClock = true;
        } else if (name == "--fault") {
            if (!takeValue()) return false;
            std::string path;
            FaultPlan plan;
            if (!parseFaultPlan(v, &path, &plan, error)) return false;
            // Repeated --fault options are all kept, in the order given, even for the same path.
            o.faults.emplace_back(path, plan);
        } else if (name == "--admin") {
            if (!flag()) return false;
            o.config.admin = true;
        } else if (name == "--verbose") {
            if (!flag()) return false;
            o.verbose = true;
        } else {
            *error = "unknown option '" + name + "'";
            return false;
        }
    }
    // Help skips the checks for root and key, but a bad argument anywhere on the line has already
    // ended the parse with an error.
    if (o.help) {
        *out = o;
        return true;
    }
    if (!rootGiven) {
        *error = "--root DIR is required";
        return false;
    }
    if (o.frozenClock && !o.clockEpoch) {
        *error = "--frozen-clock needs --clock";
        return false;
    }
    // The environment is read only without --key, and only after the loop, so --key-env counts
    // wherever it stands.
    o.key = directKey ? *directKey : env(keyEnv);
    if (o.key.empty()) {
        *error =
            "no signing key: set " + keyEnv + " (or name another variable with --key-env, or give --key)";
        return false;
    }
    *out = o;
    return true;
}

}  // namespace rbtools

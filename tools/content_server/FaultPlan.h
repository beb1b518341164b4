// A fault injected into the answers for one served path, for tests of the
// game's failure handling. A request that would be served takes, in order:
// one of the `failTimes` failures (status `failStatus`, short body), while any
// remain; otherwise the stall and the cut, on each of the next `times`
// requests (every request when `times` is negative); otherwise the plain file.
#pragma once

#include <string>

namespace rbtools {

struct FaultPlan {
    int failTimes = 0;
    int failStatus = 500;
    // Seconds to hold the answer: after the headers (the body then follows in
    // full), or before the headers when stallBeforeHeaders is set.
    double stallSeconds = 0;
    bool stallBeforeHeaders = false;
    // Send only this many body bytes under the full Content-Length, then
    // close the connection; negative = no cut.
    long long cutBytes = -1;
    int times = -1;

    bool shapesBody() const { return stallSeconds > 0 || cutBytes >= 0; }
};

// Reads "PATH:opt=value,opt=value" with the options fail=N, status=S (400..599),
// stall=SECONDS, stallhead=SECONDS, cut=BYTES, times=N. PATH is split off at
// the last ':'. False with a message in *error on any malformed part.
bool parseFaultPlan(const std::string& text, std::string* path, FaultPlan* plan, std::string* error);

}  // namespace rbtools

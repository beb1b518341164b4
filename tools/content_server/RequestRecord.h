// One request the content server answered, for tests to inspect.
#pragma once

#include <string>

namespace rbtools {

struct RequestRecord {
    std::string method;
    std::string target;  // the request path as received (percent-decoded)
    std::string path;    // the content path P of a signed request, the time path, or the target
    int status = 0;
    std::string fault;   // "", "fail", "stall", "stallhead" or "cut"
    std::string reason;  // why it was refused: "bad signature", "stale time", "unsafe path", ...
};

}  // namespace rbtools

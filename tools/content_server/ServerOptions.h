// The command line of rb_content_server.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/content_server/ContentServer.h"
#include "tools/content_server/FaultPlan.h"

namespace rbtools {

// Content paths below this scope are the song files, which the game signs
// with its page key rather than the CDN key.
constexpr const char* kPageKeyScope = "gequ/";

struct ServerOptions {
    ContentServerConfig config;
    int port = 0;
    std::string key;  // the CDN key, accepted for every path
    std::optional<std::string> pageKey;
    std::optional<std::int64_t> clockEpoch;
    bool frozenClock = false;
    std::vector<std::pair<std::string, FaultPlan>> faults;
    bool verbose = false;
    bool help = false;
};

// Reads the arguments after the program name ("--name value" or
// "--name=value"); env looks up environment variables ("" when unset). False
// with a message in *error on an unknown or malformed option or a missing
// root or key; no message ever contains a key.
bool parseServerOptions(const std::vector<std::string>& args,
                        const std::function<std::string(const std::string&)>& env, ServerOptions* out,
                        std::string* error);

std::string serverUsage();

}  // namespace rbtools

// The host's command line (see the driver documentation): parsed into one
// plain struct, with the defaults filled from the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
    bool headless = false;
    bool headlessGiven = false;
    std::string script;  // empty: none; "-": standard input
    std::optional<long> frames;
    bool autoplay = false;
    std::string dataDir;
    std::string resourcesDir;
    int frameWidth = 360;
    int frameHeight = 720;
    std::string lang;  // two letters
    std::optional<uint64_t> seed;
    std::optional<double> clockEpoch;  // local time given with --clock, as epoch seconds
    int memoryMb = 4096;
    std::string ads = "viewed";
    std::string contentUrl;
    std::string cdnKey;
    std::string timeUrl;
    std::string screenshot;
    std::string serveContent;  // --serve-content: the folder the in-process content server serves
    bool help = false;         // --help: print the options and exit
    // --import FILE...: make songs of them and exit.
    std::vector<std::string> importFiles;
};

// Parses argv. On failure returns false and sets *error to a message for
// standard error. Environment defaults (data dir, language, CDN key) are
// applied after parsing.
bool parseHostOptions(const std::vector<std::string>& args, HostOptions* out, std::string* error);

// What --help prints: every option with its meaning and default.
std::string hostUsage();

// The device language from the locale variables: the first set of LC_ALL,
// LC_MESSAGES and LANG; "C", "POSIX" or none give "en".
std::string languageFromEnvironment();

}  // namespace host

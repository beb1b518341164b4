/*
 * Turns the command line into one HostOptions value. parseHostOptions walks the words from left to
 * right, filling a local copy through small helpers that take a value or refuse one, and it stops
 * at the first bad word with a message. Rules that join two options are checked after the walk, so
 * their order on the command line does not matter. Settings still empty at that point are filled
 * from the environment, which makes the command line win over it. The caller's struct is written
 * only when parsing succeeds or help is asked for.
 */
#include "host/HostOptions.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/base/Clock.h"

namespace host {
namespace {

// Takes the whole text as one decimal number: "12" passes, while "12x" fails because the scan
// stops at the x. Negative numbers pass too, so callers check the range themselves. *out is left
// alone on failure.
bool parseLong(const std::string& text, long* out) {
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not clear it on success, so a value left by some
    // earlier call would make a good number look out of range.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    *out = value;
    return true;
}

bool parseU64(const std::string& text, uint64_t* out) {
    // strtoull accepts a minus sign and wraps the result: "-1" would come back as
    // 18446744073709551615. A leading minus is therefore refused before the conversion.
    if (text.empty() || text[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    *out = value;
    return true;
}

// Splits at the first lower-case x: "360x720" gives 360 and 720. In "360x720x2" the second half is
// "720x2", which parseLong refuses, and "x720" fails on its empty first half. *w and *h are
// written only when both halves are good, so the defaults they point at survive a bad value.
bool parseFrameSize(const std::string& text, int* w, int* h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    long a = 0;
    long b = 0;
    if (!parseLong(text.substr(0, x), &a) || !parseLong(text.substr(x + 1), &b)) return false;
    // The upper bound also makes the casts from long to int below lossless.
    if (a <= 0 || b <= 0 || a > 16384 || b > 16384) return false;
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return true;
}

// An unset variable and one set to nothing look the same to callers, which then move on to their
// next choice.
std::string envOr(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Without either variable the folder is relative to the current directory; parseHostOptions turns
// it into an absolute path afterwards.
std::string defaultDataDir() {
    const std::string xdg = envOr("XDG_DATA_HOME");
    if (!xdg.empty()) return xdg + "/rhymblast2";
    const std::string home = envOr("HOME");
    if (!home.empty()) return home + "/.local/share/rhymblast2";
    return ".rhymblast2";
}

}  // namespace

std::string languageFromEnvironment() {
    // The first variable with a value decides, even when no code can be read from it: with LC_ALL
    // set to "x" the answer is "en" and LANG is not consulted.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = envOr(name);
        if (value.empty()) continue;
        if (value == "C" || value == "POSIX" || value.rfind("C.", 0) == 0) return "en";
        std::string code;
        // Collects up to two leading letters in lower case: "vi_VN.UTF-8" gives v and i, then
        // stops at the underscore. The casts to unsigned char matter because isalpha and tolower
        // are undefined for negative char values.
        for (char c : value) {
            if (!std::isalpha(static_cast<unsigned char>(c)) || code.size() == 2) break;
            code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return code.size() == 2 ? code : "en";
    }
    return "en";
}

// This text is written by hand, apart from the parser. A new option or a changed default (360x720,
// 4096, viewed) has to be changed here as well as in parseHostOptions or HostOptions.
std::string hostUsage() {
    return "Usage: rhymblast2 [options]\n"
           "Runs Rhymblast 2: the game in a window, or headless as a test bench driven by\n"
           "commands (see docs/driver.md).\n"
           "\n"
           "  --headless              no window, no audio device; frames advance only when told\n"
           "                          (default: a window when a display exists)\n"
           "  --script FILE           read driver commands from FILE (- = standard input);\n"
           "                          answers go to standard output (runs headless)\n"
           "  --frames N              run N frames, then exit (headless: frames of 1/60 s)\n"
           "  --autoplay              the bot plays song after song\n"
           "  --data DIR              writable folder: settings store, downloads; another\n"
           "                          folder (or deleting it) starts over\n"
           "                          (default: $XDG_DATA_HOME/rhymblast2, else\n"
           "                          ~/.local/share/rhymblast2)\n"
           "  --resources DIR         packaged resources (default: the build's Resources/)\n"
           "  --frame WxH             the phone's screen size in pixels (default: 360x720);\n"
           "                          a window shrinks to fit the display, keeping the shape\n"
           "  --lang CODE             device language code, e.g. en, ru, vi, ko\n"
           "                          (default: from LC_ALL, LC_MESSAGES or LANG)\n"
           "  --seed N                seed of the random numbers (default: from the clock)\n"
           "  --clock YYYY-MM-DDTHH:MM:SS   local time at start (default: the real clock)\n"
           "  --memory-mb N           memory the simulated phone reports (default: 4096)\n"
           "  --ads viewed|canceled|none    how the simulated adverts behave (default: viewed)\n"
           "  --content-url URL       content server base address\n"
           "  --cdn-key KEY           content signing key (better: RHYMBLAST2_CDN_KEY)\n"
           "  --time-url URL          time service address\n"
           "  --serve-content DIR     serve DIR from a content server in this process\n"
           "  --screenshot FILE       with --frames: a PNG of the last frame\n"
           "  --import FILE...        make songs of music files (mp3, ogg, wav, flac) in the\n"
           "                          writable folder, print one JSON line each, and exit\n"
           "  --help                  this text\n"
           "\n"
           "In the window: drag with the mouse to aim, Escape or P pauses (the phone's home\n"
           "button), Backspace is the phone's back key.\n"
           "Environment: RHYMBLAST2_CDN_KEY (signing key), RHYMBLAST2_FRAME_DELAY_MS (tests:\n"
           "slows every window frame down by that many milliseconds).\n";
}

bool parseHostOptions(const std::vector<std::string>& args, HostOptions* out, std::string* error) {
    // Options gather here rather than in *out, so a failure halfway leaves the caller's struct as
    // it was. A repeated option replaces its earlier value, except --import, which adds to its
    // list.
    HostOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasInlineValue = false;
        // Only the first equals sign splits, so a value may hold more of them: "--data=a=b"
        // becomes the name "--data" and the value "a=b". Words without the two dashes are not
        // split.
        const auto eq = name.find('=');
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasInlineValue = true;
        }
        // Yields the value after the equals sign if there was one, otherwise the next word,
        // whatever it looks like. Taking the next word moves i on, so the outer loop does not read
        // it again as an option. "--data=" counts as a value that is empty.
        auto takeValue = [&](std::string* v) -> bool {
            if (hasInlineValue) {
                *v = value;
                return true;
            }
            if (i + 1 >= args.size()) {
                *error = "option " + name + " needs a value";
                return false;
            }
            *v = args[++i];
            return true;
        };
        // A whole number in [lo, hi] as the option's value.
        auto takeWhole = [&](long lo, long hi, const char* what, long* n) -> bool {
            std::string text;
            if (!takeValue(&text)) return false;
            // parseLong runs first, so the range is tested only on a number that was really read.
            // Both ends of the range are allowed.
            if (!parseLong(text, n) || *n < lo || *n > hi) {
                *error = name + " needs " + what + ", got '" + text + "'";
                return false;
            }
            return true;
        };
        // Guards the options without a value, so that "--headless=0" is an error and does not
        // quietly switch headless on.
        auto flag = [&]() -> bool {
            if (hasInlineValue) {
                *error = "option " + name + " takes no value";
                return false;
            }
            return true;
        };

        std::string v;
        // Options read before this word are dropped, later words are not looked at, and the
        // environment defaults are skipped. A mistake earlier on the line is still reported first,
        // since the words are read in order.
        if (name == "--help" || name == "-h") {
            // Asked for the options, nothing else counts.
            HostOptions help;
            help.help = true;
            *out = help;
            return true;
        } else if (name == "--headless") {
            if (!flag()) return false;
            o.headless = true;
            o.headlessGiven = true;
        } else if (name == "--autoplay") {
            if (!flag()) return false;
            o.autoplay = true;
        } else if (name == "--script") {
            if (!takeValue(&v)) return false;
            // An empty script name means "no script" in HostOptions, so accepting one here would
            // silently ignore the option.
            if (v.empty()) {
                *error = "--script needs a file name or -";
                return false;
            }
            o.script = v;
        } else if (name == "--frames") {
            // frames is an optional, so "--frames 0" stays distinct from not giving the option at
            // all.
            long n = 0;
            if (!takeWhole(0, LONG_MAX, "a whole number of frames", &n)) return false;
            o.frames = n;
        } else if (name == "--data") {
            if (!takeValue(&v)) return false;
            o.dataDir = v;
        } else if (name == "--resources") {
            if (!takeValue(&v)) return false;
            o.resourcesDir = v;
        } else if (name == "--frame") {
            if (!takeValue(&v)) return false;
            if (!parseFrameSize(v, &o.frameWidth, &o.frameHeight)) {
                *error = "--frame needs WIDTHxHEIGHT in pixels, got '" + v + "'";
                return false;
            }
        } else if (name == "--lang") {
            if (!takeValue(&v)) return false;
            if (v.size() < 2) {
                *error = "--lang needs a language code such as en or vi, got '" + v + "'";
                return false;
            }
            // Only the first two characters count, in lower case: "EN-us" becomes "en".
            o.lang = v.substr(0, 2);
            for (auto& c : o.lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (name == "--seed") {
            uint64_t seed = 0;
            if (!takeValue(&v)) return false;
            if (!parseU64(v, &seed)) {
                *error = "--seed needs a non-negative whole number, got '" + v + "'";
                return false;
            }
            o.seed = seed;
        } else if (name == "--clock") {
            double epoch = 0;
            if (!takeValue(&v)) return false;
            if (!engine::Clock::parseLocal(v, &epoch)) {
                *error = "--clock needs YYYY-MM-DDTHH:MM:SS, got '" + v + "'";
                return false;
            }
            o.clockEpoch = epoch;
        } else if (name == "--memory-mb") {
            long n = 0;
            // The limit, 1073741824, fits in an int, so the cast below keeps the number.
            if (!takeWhole(0, 1L << 30, "a whole number of megabytes", &n)) return false;
            o.memoryMb = static_cast<int>(n);
        } else if (name == "--ads") {
            if (!takeValue(&v)) return false;
            // The words are checked here because HostRuntime::start does not look at the outcome
            // when it converts them to a mode.
            if (v != "viewed" && v != "canceled" && v != "none") {
                *error = "--ads needs viewed, canceled or none, got '" + v + "'";
                return false;
            }
            o.ads = v;
        } else if (name == "--content-url") {
            if (!takeValue(&v)) return false;
            o.contentUrl = v;
        } else if (name == "--cdn-key") {
            if (!takeValue(&v)) return false;
            o.cdnKey = v;
        } else if (name == "--time-url") {
            if (!takeValue(&v)) return false;
            o.timeUrl = v;
        } else if (name == "--serve-content") {
            if (!takeValue(&v)) return false;
            // Empty stands for "do not serve" in HostOptions, hence the refusal.
            if (v.empty()) {
                *error = "--serve-content needs the folder to serve";
                return false;
            }
            o.serveContent = v;
        } else if (name == "--screenshot") {
            if (!takeValue(&v)) return false;
            o.screenshot = v;
        } else if (name == "--import") {
            // The files run to the next option.
            if (hasInlineValue) o.importFiles.push_back(value);
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.importFiles.push_back(args[++i]);
            // "--import=a.mp3 b.ogg" collects both names, and i is left on the last one taken.
            // Only two dashes end the list, so a name that starts with a single dash is still a
            // file.
            if (o.importFiles.empty()) {
                *error = "--import needs at least one music file";
                return false;
            }
        } else {
            *error = "unknown option '" + args[i] + "'";
            return false;
        }
    }

    // Tests whether a frame count was given, not its size, so "--screenshot" together with
    // "--frames 0" passes.
    if (!o.screenshot.empty() && !o.frames) {
        *error = "--screenshot goes with --frames";
        return false;
    }
    if (!o.serveContent.empty() && (!o.contentUrl.empty() || !o.timeUrl.empty())) {
        *error = "--serve-content sets the content and time addresses itself";
        return false;
    }
    // Reached without --data and also with an empty "--data=".
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    // The game joins file names onto the writable folder and looks relative
    // names up below it again: a relative folder would be joined twice.
    std::error_code ec;
    // Run from /srv, "data/../store" becomes "/srv/store". The folder need not exist yet, as
    // HostRuntime::start creates it. If the current directory cannot be read, ec is set and the
    // path stays as given.
    const std::filesystem::path absoluteData = std::filesystem::absolute(o.dataDir, ec);
    if (!ec) o.dataDir = absoluteData.lexically_normal().string();
    if (o.lang.empty()) o.lang = languageFromEnvironment();
    // A key given as an option takes precedence, and the variable is read only when there is none.
    // With neither, the key stays empty and HostRuntime::start leaves the application's setting
    // untouched.
    if (o.cdnKey.empty()) o.cdnKey = envOr("RHYMBLAST2_CDN_KEY");
    *out = o;
    return true;
}

}  // namespace host

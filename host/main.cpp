// rhymblast2: runs the game module on a Linux desktop, in a window as the
// game or headless as a scriptable test bench (see docs/driver.md).
#include <curl/curl.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlAudioBackend.h"
#include "host/ContentServing.h"
#include "host/Driver.h"
#include "host/HostOptions.h"
#include "host/HostRuntime.h"
#include "host/HostWindow.h"
#include "host/SongImport.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

void onSignal(int) {
    gStop = 1;
}

// Opens the script named by --script (not standard input); null with a
// message on standard error when it is a folder or cannot be read.
std::unique_ptr<std::ifstream> openScript(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "rhymblast2: the script %s is a folder\n", path.c_str());
        return nullptr;
    }
    auto in = std::make_unique<std::ifstream>(path);
    if (!*in) {
        std::fprintf(stderr, "rhymblast2: cannot read script %s\n", path.c_str());
        return nullptr;
    }
    return in;
}

// The end of a run of --frames: the screenshot and, with --autoplay, the
// results line. Returns the exit status.
int finishFrames(host::HostRuntime& runtime, const host::HostOptions& options) {
    std::string error;
    if (!options.screenshot.empty() && !runtime.screenshot(options.screenshot, &error)) {
        std::fprintf(stderr, "rhymblast2: %s\n", error.c_str());
        return 1;
    }
    if (options.autoplay) std::printf("%s\n", host::Driver::resultsLine(runtime.results()).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // libcurl (and the TLS library under it) is set up here, before any
    // thread starts, as libcurl requires of a program. Its exit handler is
    // then registered before the engine's network workers exist, so at exit
    // the workers are joined first and leave nothing behind.
    curl_global_init(CURL_GLOBAL_DEFAULT);

    std::vector<std::string> args(argv + 1, argv + argc);
    host::HostOptions options;
    std::string error;
    if (!host::parseHostOptions(args, &options, &error)) {
        std::fprintf(stderr, "rhymblast2: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(host::hostUsage().c_str(), stdout);
        return 0;
    }
    if (!options.importFiles.empty())
        return host::SongImport::importFiles(options.importFiles, options.dataDir, std::cout);
    const bool hasDisplay = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (!options.headless && !options.script.empty()) {
        // A script decides when frames run, so it drives the headless loop.
        options.headless = true;
    } else if (!options.headless && !hasDisplay) {
        std::fprintf(stderr, "rhymblast2: no display; running headless\n");
        options.headless = true;
    }
    if (!options.headless) {
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::SdlAudioBackend>());
    }

    std::unique_ptr<std::ifstream> script;
    if (!options.script.empty() && options.script != "-") {
        script = openScript(options.script);
        if (!script) return 1;
    }

    // Declared before the runtime, so it stops after the game.
    host::ContentServing serving;
    if (!options.serveContent.empty() && !serving.start(&options, &error)) {
        std::fprintf(stderr, "rhymblast2: %s\n", error.c_str());
        return 1;
    }

    host::HostRuntime runtime;
    if (!runtime.start(options, &error)) {
        std::fprintf(stderr, "rhymblast2: %s\n", error.c_str());
        return 1;
    }

    if (!options.headless) {
        host::HostWindow window;
        double frameDelay = 0;
        if (!host::HostWindow::frameDelayFromEnvironment(&frameDelay, &error)) {
            std::fprintf(stderr, "rhymblast2: %s\n", error.c_str());
            return 2;
        }
        window.setFrameDelay(frameDelay);
        if (window.open("Rhymblast 2", &error)) {
            window.run(runtime, options.frames ? *options.frames : -1);
            return options.frames ? finishFrames(runtime, options) : 0;
        }
        std::fprintf(stderr, "rhymblast2: %s; running headless\n", error.c_str());
    }

    if (!options.script.empty()) {
        host::Driver driver(runtime);
        driver.run(script ? *script : std::cin, std::cout);
        return 0;
    }

    if (options.frames) {
        runtime.advanceFrames(*options.frames);
        return finishFrames(runtime, options);
    }

    // Headless without a script: run in real time until interrupted.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!gStop && !runtime.isEnded()) runtime.advanceFramesRealTime(1);
    return 0;
}

// rhymblast2: runs the game module on a Linux desktop, headless as a
// scriptable test bench (see docs/driver.md).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlAudioBackend.h"
#include "host/Driver.h"
#include "host/HostOptions.h"
#include "host/HostRuntime.h"
#include "host/HostWindow.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

void onSignal(int) {
    gStop = 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    host::HostOptions options;
    std::string error;
    if (!host::parseHostOptions(args, &options, &error)) {
        std::fprintf(stderr, "rhymblast2: %s\n", error.c_str());
        return 2;
    }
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

    host::HostRuntime runtime;
    if (!runtime.start(options, &error)) {
        std::fprintf(stderr, "rhymblast2: %s\n", error.c_str());
        return 1;
    }

    if (!options.headless) {
        host::HostWindow window;
        if (window.open("Rhymblast 2", &error)) {
            window.run(runtime, options.frames ? *options.frames : -1);
            if (!options.screenshot.empty() && !runtime.screenshot(options.screenshot, &error)) {
                std::fprintf(stderr, "rhymblast2: %s\n", error.c_str());
                return 1;
            }
            if (options.autoplay && options.frames) std::printf("%s\n", runtime.resultsJson().c_str());
            return 0;
        }
        std::fprintf(stderr, "rhymblast2: %s; running headless\n", error.c_str());
    }

    if (!options.script.empty()) {
        host::Driver driver(runtime);
        if (options.script == "-") {
            driver.run(std::cin, std::cout);
        } else {
            std::ifstream in(options.script);
            if (!in) {
                std::fprintf(stderr, "rhymblast2: cannot read script %s\n", options.script.c_str());
                return 1;
            }
            driver.run(in, std::cout);
        }
        return 0;
    }

    if (options.frames) {
        runtime.advanceFrames(*options.frames);
        if (!options.screenshot.empty() && !runtime.screenshot(options.screenshot, &error)) {
            std::fprintf(stderr, "rhymblast2: %s\n", error.c_str());
            return 1;
        }
        if (options.autoplay) std::printf("%s\n", runtime.resultsJson().c_str());
        return 0;
    }

    // Headless without a script: run in real time until interrupted.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!gStop && !runtime.isEnded()) runtime.advanceFramesRealTime(1);
    return 0;
}

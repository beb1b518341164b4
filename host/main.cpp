// rhymblast2: runs the game module on a Linux desktop, headless as a
// scriptable test bench (see docs/driver.md).
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "host/Driver.h"
#include "host/HostOptions.h"
#include "host/HostRuntime.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

void onSignal(int) { gStop = 1; }

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    host::HostOptions options;
    std::string error;
    if (!host::parseHostOptions(args, &options, &error)) {
        std::fprintf(stderr, "rhymblast2: %s\n", error.c_str());
        return 2;
    }
    if (!options.headless) {
        std::fprintf(stderr, "rhymblast2: no renderer is built in; running headless\n");
        options.headless = true;
    }

    host::HostRuntime runtime;
    if (!runtime.start(options, &error)) {
        std::fprintf(stderr, "rhymblast2: %s\n", error.c_str());
        return 1;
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
        if (options.autoplay) std::printf("%s\n", runtime.resultsJson().c_str());
        return 0;
    }

    // Headless without a script: run in real time until interrupted.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!gStop && !runtime.isEnded()) runtime.advanceFramesRealTime(1);
    return 0;
}

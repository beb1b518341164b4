// One host runtime per test program, started as the host starts it for a
// script (headless, fixed seed and clock, a scratch data directory, the
// packaged resources), and left running between the tests.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <string>

#include "engine/base/Clock.h"
#include "host/HostOptions.h"
#include "host/HostRuntime.h"
#include "tests/support/GameTestEnv.h"

namespace hosttest {

inline host::HostRuntime& sharedRuntime() {
    static gametest::ScratchDir data("host");
    static host::HostRuntime runtime;
    static bool started = false;
    if (!started) {
        started = true;
        setenv("TZ", "UTC", 1);
        tzset();
        host::HostOptions options;
        options.headless = true;
        options.script = "-";  // as with a script: the log is not echoed
        options.dataDir = data.dir();
        options.lang = "en";
        options.seed = 7;
        double epoch = 0;
        engine::Clock::parseLocal("2026-12-22T19:00:00", &epoch);
        options.clockEpoch = epoch;
        std::string error;
        EXPECT_TRUE(runtime.start(options, &error)) << error;
        runtime.advanceFrames(2);  // the loading scene runs
    }
    return runtime;
}

}  // namespace hosttest

// An X display for the window tests: the one DISPLAY names, else a private
// Xvfb server started on first use (and stopped when the program ends), else
// none, with the reason.
//
// The X libraries and GL drivers keep process-lifetime allocations that the
// leak checker reports. SDL loads and unloads them at run time, which would
// leave such leaks without a library name; ensure() loads them for good, so
// that a program's suppressions (kTestDisplayLeakSuppressions, returned from
// its __lsan_default_suppressions) match them by name.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testsupport {

inline constexpr const char* kTestDisplayLeakSuppressions =
    "leak:libX11\nleak:libxcb\nleak:libXext\nleak:libXi\nleak:libXcursor\nleak:libXrandr\n"
    "leak:libGLX\nleak:libGL\nleak:libEGL\nleak:libLLVM\nleak:_dri.so\nleak:libgallium\n"
    "leak:libdrm\nleak:libglapi\nleak:libdbus\nleak:libfontconfig\n";

class TestDisplay {
public:
    // True when a display is there; otherwise *why says what is missing.
    static bool ensure(std::string* why) {
        static TestDisplay display;
        *why = display.why_;
        return display.ok_;
    }

private:
    TestDisplay() {
        for (const char* lib : {"libX11.so.6", "libX11-xcb.so.1", "libxcb.so.1", "libXext.so.6",
                                "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2", "libXfixes.so.3",
                                "libXss.so.1", "libXxf86vm.so.1", "libGL.so.1", "libGLX_mesa.so.0",
                                "libEGL.so.1", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
            dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);  // absent ones are fine
        }
        const char* set = std::getenv("DISPLAY");
        if (set && *set) {
            ok_ = true;
            return;
        }
        if (access("/usr/bin/Xvfb", X_OK) != 0) {
            why_ = "no DISPLAY and no Xvfb (apt-get install xvfb)";
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            why_ = "pipe failed";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server goes with the test, even when it crashes
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, STDOUT_FILENO);
                dup2(devnull, STDERR_FILENO);
            }
            // -noreset: an X server resets when its last client leaves and
            // refuses connections meanwhile, and every test closes its own.
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x800x24",
                  "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the display number once it accepts clients.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
        close(fds[0]);
        if (pid_ < 0 || number.empty()) {
            why_ = "Xvfb did not start";
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        ok_ = true;
    }
    ~TestDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool ok_ = false;
    pid_t pid_ = -1;
    std::string why_;
};

}  // namespace testsupport

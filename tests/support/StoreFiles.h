// Files of the settings store in tests: whole-file reads and writes, and a
// writer killed by SIGKILL in a child process.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"

namespace rbtest {

// The file's bytes ("" when it cannot be read).
inline std::string readFile(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

// Opens the store at `path` in a child process, runs `work` on it and kills
// the child with SIGKILL when `work` returns 0; any other value is the
// child's exit status, naming the step that failed (3: the store did not
// open). The child logs nothing. Succeeds when the child died by SIGKILL.
inline ::testing::AssertionResult writeThenKill(const std::string& path,
                                                const std::function<int(engine::SettingsStore&)>& work) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return ::testing::AssertionFailure() << "fork failed";
    if (child == 0) {
        engine::setLogSink([](const std::string&) {});
        engine::SettingsStore store;
        if (!store.open(path)) _exit(3);
        const int failed = work(store);
        if (failed != 0) _exit(failed);
        kill(getpid(), SIGKILL);
        _exit(2);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return ::testing::AssertionFailure() << "waitpid failed";
    if (!WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "child exit status " << WEXITSTATUS(status);
    if (WTERMSIG(status) != SIGKILL)
        return ::testing::AssertionFailure() << "child signal " << WTERMSIG(status);
    return ::testing::AssertionSuccess();
}

}  // namespace rbtest

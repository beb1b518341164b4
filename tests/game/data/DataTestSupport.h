// Shared set-up of the data tests: a scratch directory per test, a log
// capture, and file helpers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/GameTestEnv.h"

namespace datatest {

inline std::string fixtureDir(const std::string& name) {
    return std::string(RB_SOURCE_DIR) + "/tests/fixtures/data/" + name;
}

// A fresh directory below the system temp directory, removed at the end.
using gametest::ScratchDir;

// Writes the ';'-separated files below a directory and removes them again at
// the end of the scope.
class ScopedFiles {
public:
    ScopedFiles(const ScratchDir& dir, const std::string& list) {
        size_t start = 0;
        while (start < list.size()) {
            size_t end = list.find(';', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) paths_.push_back(dir.write(list.substr(start, end - start), "data"));
            start = end + 1;
        }
    }
    ~ScopedFiles() {
        std::error_code ec;
        for (const std::string& p : paths_) std::filesystem::remove(p, ec);
    }
    ScopedFiles(const ScopedFiles&) = delete;
    ScopedFiles& operator=(const ScopedFiles&) = delete;

private:
    std::vector<std::string> paths_;
};

// Collects the engine log while alive.
using gametest::LogCapture;

}  // namespace datatest

// Shared set-up of the data tests: a scratch directory per test, a log
// capture, and file helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace datatest {

inline std::string fixtureDir(const std::string& name) {
    return std::string(RB_SOURCE_DIR) + "/tests/fixtures/data/" + name;
}

// A fresh directory below the system temp directory, removed at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "rb_data_XXXXXX").string();
        std::vector<char> buffer(templ.begin(), templ.end());
        buffer.push_back('\0');
        const char* made = ::mkdtemp(buffer.data());
        path_ = made ? made : "";
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // With a trailing '/'.
    std::string path() const { return path_ + "/"; }
    std::string file(const std::string& relative) const { return path() + relative; }

    // Writes the bytes, creating parent directories.
    std::string write(const std::string& relative, const std::string& bytes) const {
        const std::string full = file(relative);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream out(full, std::ios::binary);
        out << bytes;
        return full;
    }

private:
    std::string path_;
};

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
class LogCapture {
public:
    LogCapture() {
        engine::setLogEcho(false);
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() {
        engine::setLogSink(nullptr);
        engine::setLogEcho(true);
    }
    int count(const std::string& part) const {
        int n = 0;
        for (const std::string& line : lines) n += line.find(part) != std::string::npos;
        return n;
    }

    std::vector<std::string> lines;
};

}  // namespace datatest

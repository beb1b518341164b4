// What the fuzz targets share, set up once per process: the engine log
// silenced (a parser logs for every bad input), a scratch directory that is
// both the writable directory and the only search path, a settings store kept
// in memory (no disk write per input), a 720 x 1280 view, and a Java side
// that answers every call with its default and records nothing (so nothing
// grows over millions of inputs).
//
// Parsers that read files get each input written to a file in the scratch
// directory and read it through their own file path.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/FileUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/java/JavaBackend.h"
#include "engine/java/JavaBridge.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/storage/SettingsStore.h"

namespace rbfuzz {

class SilentJava : public engine::JavaBackend {
public:
    bool callStatic(const std::string&, const std::string&, const std::string&, const engine::JavaArgs&,
                    engine::JavaValue*) override {
        return false;
    }
};

// The scratch directory, with a trailing '/'; removed at exit.
inline const std::string& scratchDir() {
    static const std::string dir = [] {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rb_fuzz_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return pattern + "/";
    }();
    return dir;
}

// Logs, files and the store: enough for the engine's parsers.
inline void setUpEngine() {
    static const bool done = [] {
        engine::setLogEcho(false);
        engine::setLogSink([](const std::string&) {});
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(scratchDir());
        files->setSearchPaths({scratchDir()});
        // An empty path keeps every value in memory.
        engine::SettingsStore::getInstance()->open("");
        return true;
    }();
    (void)done;
}

// The engine plus what the game's singletons use at start-up.
inline void setUpGame() {
    static const bool done = [] {
        setUpEngine();
        engine::JavaBridge::setBackend(std::make_unique<SilentJava>());
        engine::View* view = engine::View::createWithFrameSize("fuzz", engine::Size(720.0f, 1280.0f));
        view->setDesignResolutionSize(720.0f, 1280.0f, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setView(view);
        return true;
    }();
    (void)done;
}

// Writes the input to the scratch file `relative` (folders made as needed)
// and returns its full path.
inline std::string writeInput(const std::string& relative, const uint8_t* data, size_t size) {
    const std::string path = scratchDir() + relative;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::perror(path.c_str());
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

// Releases what the input autoreleased.
inline void endInput() {
    engine::AutoreleasePool::getInstance()->clear();
}

}  // namespace rbfuzz

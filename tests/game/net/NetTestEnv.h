// Shared set-up of the content-delivery tests: the real content server on
// loopback serving a scratch root, the deployment settings pointing at it, a
// scratch writable directory with its own settings store, a fixed clock
// (TZ=UTC), a 720 x 1280 view, and the engine stepped frame by frame. Every
// log line is captured, so a test can wait for one and the fixture can check
// that the signing key never shows up.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/app/AppSettings.h"
#include "Classes/net/AdData.h"
#include "Classes/net/IntBox.h"
#include "Classes/net/UpdateCheckManager.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/storage/SettingsStore.h"
#include "tools/content_server/ContentServer.h"

namespace nettest {

namespace fs = std::filesystem;

// 2026-12-22T11:00:00Z: signing time 202612221900.
constexpr double kStart = 1797937200.0;
constexpr const char* kKey = "abcdefghijklmnopqrstuvwxyzabcdef";
constexpr float kFrame = 1.0f / 60;

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Regular files below dir, relative to it, sorted.
inline std::vector<std::string> listFiles(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file()) names.push_back(fs::relative(it->path(), dir).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string makeTempDir(const char* tag) {
    std::string pattern = std::string("/tmp/rb_") + tag + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return std::string();
    return pattern;
}

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex_);
            logLines_.push_back(line);
        });
        engine::setLogEcho(false);
        engine::Clock::setFixedStart(kStart);
        engine::Director::getInstance()->reset();
        engine::GLView* view = engine::GLView::createWithFrameSize("test", engine::Size(720, 1280));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setOpenGLView(view);

        writable_ = makeTempDir("net_writable");
        root_ = makeTempDir("net_root");
        ASSERT_FALSE(writable_.empty());
        ASSERT_FALSE(root_.empty());
        engine::FileUtils::getInstance()->setWritablePath(writable_);
        ASSERT_TRUE(engine::SettingsStore::getInstance()->open(writable_ + "/settings.db"));

        rbtools::ContentServerConfig config;
        config.root = root_;
        config.prefix = "/rb2/";
        server_ = std::make_unique<rbtools::ContentServer>(config);
        server_->addKey(kKey);
        server_->setClock(static_cast<int64_t>(kStart), /*frozen=*/true);
        std::string error;
        ASSERT_TRUE(server_->start(0, &error)) << error;

        AppSettings::getInstance()->setContentBaseUrl(server_->baseUrl());
        AppSettings::getInstance()->setCdnSigningKey(kKey);

        UpdateCheckManager::destroyInstance();
        AdData::destroyInstance();
        engine::NotificationCenter::getInstance()->addObserver(
            this,
            [this](engine::Ref* object) {
                auto* box = dynamic_cast<IntBox*>(object);
                statuses_.push_back(box ? box->getValue() : 999);
            },
            UpdateCheckManager::kNotificationName);
    }

    void TearDown() override {
        UpdateCheckManager::destroyInstance();
        AdData::destroyInstance();
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        server_.reset();
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance()->clear();
        engine::SettingsStore::getInstance()->close();
        engine::FileUtils::getInstance()->setWritablePath("");
        AppSettings::getInstance()->reset();
        engine::Clock::useRealTime();
        engine::setLogSink(nullptr);
        engine::setLogEcho(true);
        for (const std::string& line : logLines_) checkNoKey(line);
        std::error_code ec;
        fs::remove_all(writable_, ec);
        fs::remove_all(root_, ec);
    }

    // Runs frames (with a short pause, so transfers can progress) until done()
    // holds or the wall-clock time-out passes. Returns done().
    bool stepUntil(const std::function<bool()>& done,
                   std::chrono::seconds timeout = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine::Director::getInstance()->mainLoop(kFrame);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }

    void stepFrames(int frames) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(kFrame);
    }

    // Until a status other than 1 and 2 arrives (the loading scene's rule).
    bool stepUntilFinalStatus() {
        return stepUntil([this] {
            return std::any_of(statuses_.begin(), statuses_.end(), [](int s) { return s != 1 && s != 2; });
        });
    }

    bool logged(const std::string& prefix) const {
        std::lock_guard<std::mutex> lock(logMutex_);
        return std::any_of(logLines_.begin(), logLines_.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }

    // Forgets the lines captured so far; the key check in TearDown still sees them.
    void clearLog() {
        std::lock_guard<std::mutex> lock(logMutex_);
        for (const std::string& line : logLines_) checkNoKey(line);
        logLines_.clear();
    }
    static void checkNoKey(const std::string& line) {
        EXPECT_EQ(line.find(kKey), std::string::npos) << "the signing key was logged: " << line;
    }

    // Content paths the server was asked for, in order, with their statuses.
    std::vector<std::string> requestedPaths() const {
        std::vector<std::string> paths;
        for (const rbtools::RequestRecord& r : server_->requests()) paths.push_back(r.path);
        return paths;
    }
    int requestCount(const std::string& path) const {
        const auto paths = requestedPaths();
        return static_cast<int>(std::count(paths.begin(), paths.end(), path));
    }

    void serve(const std::string& path, const std::string& body) { writeFile(fs::path(root_) / path, body); }
    fs::path local(const std::string& relative) const { return fs::path(writable_) / relative; }

    std::string writable_;
    std::string root_;
    std::unique_ptr<rbtools::ContentServer> server_;
    std::vector<int> statuses_;
    mutable std::mutex logMutex_;  // engine::log may run on a worker thread
    std::vector<std::string> logLines_;
};

}  // namespace nettest

// Shared set-up of the content-delivery tests: the real content server on
// loopback serving a scratch root, the deployment settings pointing at it, a
// scratch writable directory with its own settings store, a fixed clock
// (TZ=UTC), a 720 x 1280 view, and the engine stepped frame by frame. Every
// log line is captured, so a test can wait for one and the fixture can check
// that the signing key never shows up.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/app/AppSettings.h"
#include "Classes/net/IntBox.h"
#include "Classes/net/UpdateCheckManager.h"
#include "tests/support/GameTestEnv.h"
#include "tools/content_server/ContentServer.h"

namespace nettest {

namespace fs = std::filesystem;

// 2026-12-22T11:00:00Z: signing time 202612221900.
constexpr double kStart = 1797937200.0;
constexpr const char* kKey = "abcdefghijklmnopqrstuvwxyzabcdef";
using gametest::kFrame;

using gametest::readFile;
using gametest::writeFile;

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

class NetTest : public ::testing::Test {
protected:
    NetTest() : writable_("net_writable"), root_("net_root") {}

    void SetUp() override {
        gametest::useUtcClock(kStart);
        engine::Director::getInstance()->reset();
        gametest::makeView();

        ASSERT_TRUE(root_.made());
        ASSERT_NO_FATAL_FAILURE(gametest::useScratch(writable_, {}));

        rbtools::ContentServerConfig config;
        config.root = root_.dir();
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
        gametest::leaveScratch();
        AppSettings::getInstance()->reset();
        engine::Clock::useRealTime();
        for (const std::string& line : log_.lines()) checkNoKey(line);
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

    void stepFrames(int frames) { gametest::stepFrames(frames); }

    // Until a status other than 1 and 2 arrives (the loading scene's rule).
    bool stepUntilFinalStatus() {
        return stepUntil([this] {
            return std::any_of(statuses_.begin(), statuses_.end(), [](int s) { return s != 1 && s != 2; });
        });
    }

    bool logged(const std::string& prefix) const { return log_.logged(prefix); }

    // Forgets the lines captured so far, checking them for the key first.
    void clearLog() {
        for (const std::string& line : log_.take()) checkNoKey(line);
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

    void serve(const std::string& path, const std::string& body) { root_.write(path, body); }
    fs::path local(const std::string& relative) const { return fs::path(writable_.dir()) / relative; }

    // Captures from before SetUp to after TearDown; engine::log may run on a
    // worker thread.
    gametest::LogCapture log_;
    gametest::ScratchDir writable_;
    gametest::ScratchDir root_;
    std::unique_ptr<rbtools::ContentServer> server_;
    std::vector<int> statuses_;
};

}  // namespace nettest

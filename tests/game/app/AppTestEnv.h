// Shared set-up of the start-up tests: the packaged resources, a scratch
// writable directory with its own settings store, a fixed clock (TZ=UTC), a
// recording Java side, and a content server that accepts connections but
// never answers, so the check list and the server configuration stay in
// flight and the tests post the check-list statuses themselves.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/app/AppDelegate.h"
#include "Classes/app/AppFactory.h"
#include "Classes/app/AppSettings.h"
#include "Classes/app/CSceneEx.h"
#include "Classes/app/GameConfig.h"
#include "Classes/net/IntBox.h"
#include "Classes/net/UpdateCheckManager.h"
#include "engine/base/Device.h"
#include "tests/support/GameTestEnv.h"

namespace apptest {

constexpr float kDt = gametest::kFrame;

// A loopback port that completes connections (the kernel's backlog) but never
// reads or answers: requests to it neither succeed nor fail while it lives.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
            ::listen(fd_, 16) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            port_ = ntohs(addr.sin_port);
        }
    }
    ~SilentPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// "YYYY-MM-DDTHH:MM:SS" local (UTC) time as epoch seconds.
inline double at(const char* iso) {
    double seconds = 0.0;
    EXPECT_TRUE(engine::Clock::parseLocal(iso, &seconds)) << iso;
    return seconds;
}

class AppTest : public ::testing::Test {
protected:
    AppTest() : scratch_("app") {}

    void SetUp() override {
        gametest::useUtc();
        engine::Clock::setFixedStart(at("2026-12-22T10:00:00"));
        engine::Random::getInstance()->seed(1);
        engine::Device::setLanguageCode("en");
        engine::Director::getInstance()->reset();
        engine::AudioEngine::getInstance()->reset();

        java_ = gametest::useSimulatedJava();
        DeviceManager::getInstance()->reset();

        files()->clearDataCrypto();
        ASSERT_NO_FATAL_FAILURE(gametest::useScratch(scratch_, {gametest::resourcesDir()}));

        ASSERT_GT(server_.port(), 0);
        AppSettings::getInstance()->setContentBaseUrl(server_.baseUrl());
        CSceneEx::setEnableBgColor(true);
        dropSingletons();
    }

    void TearDown() override {
        engine::Director::getInstance()->reset();
        dropSingletons();
        app_.reset();
        gametest::leaveScratch();
        files()->clearDataCrypto();
        AppSettings::getInstance()->reset();
        engine::AudioEngine::getInstance()->reset();
        engine::AutoreleasePool::getInstance()->clear();
        engine::JavaBridge::setBackend(nullptr);
        engine::Clock::useRealTime();
    }

    // Per-process state a new start of the game begins without.
    static void dropSingletons() {
        UpdateCheckManager::destroyInstance();
        AdData::destroyInstance();
        GameData::destroyInstance();
    }

    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    static engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }
    static engine::Director* director() { return engine::Director::getInstance(); }

    // The screen of the device, as the host makes it before the launch. The
    // screen-adaptation singleton lives for the process, so it is told about
    // each test's screen here.
    void useScreen(float width, float height) {
        director()->setView(engine::View::createWithFrameSize("test", engine::Size(width, height)));
        GameConfig::getInstance()->initData();
    }

    // A launch through the module's factory, as the host does it.
    bool launch() {
        app_.reset();  // one application object at a time
        app_.reset(rhymblast2_create_application());
        app_->initSurfaceFormat();
        return app_->applicationDidFinishLaunching();
    }

    // A new start of the game on the same store.
    bool relaunch() {
        director()->reset();
        dropSingletons();
        useScreen(360, 720);
        return launch();
    }

    void step(int n = 1) { gametest::stepFrames(n); }

    static void postStatus(int status) {
        engine::NotificationCenter::getInstance()->postNotification("HotUpdate_CheckList",
                                                                    IntBox::create(status));
    }

    // The recorded Java calls of one class and method since the last look.
    std::vector<engine::JavaCall> callsOf(const std::string& cls, const std::string& method) {
        std::vector<engine::JavaCall> out;
        for (engine::JavaCall& call : java_->takeCalls()) {
            if (call.className == cls && call.method == method) out.push_back(std::move(call));
        }
        return out;
    }

    gametest::LogCapture log_;
    gametest::ScratchDir scratch_;
    SilentPort server_;
    engine::SimulatedJava* java_ = nullptr;
    std::unique_ptr<engine::Application> app_;
};

}  // namespace apptest

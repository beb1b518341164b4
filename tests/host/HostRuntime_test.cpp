#include "host/HostRuntime.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "host/RecordList.h"
#include "platform/FunctionLibrary.h"
#include "tests/host/SharedRuntime.h"

namespace host {
namespace {

// Nobody reads the records in a window session or a long soak: they stay
// bounded, and what is kept is the newest.
TEST(HostRuntimeTest, LogAndNotificationRecordsStayBounded) {
    HostRuntime& runtime = hosttest::sharedRuntime();
    runtime.takeLogLines();
    runtime.takeNotifications();
    const int n = static_cast<int>(RecordList<std::string>::kDefaultCap) * 5 / 2;
    for (int i = 0; i < n; ++i) {
        engine::log("line %d", i);
        engine::NotificationCenter::getInstance()->postNotification("n" + std::to_string(i));
    }
    const auto lines = runtime.takeLogLines();
    const auto posted = runtime.takeNotifications();
    EXPECT_LE(lines.size(), RecordList<std::string>::kDefaultCap);
    EXPECT_LE(posted.size(), RecordList<std::string>::kDefaultCap);
    EXPECT_GE(lines.size(), RecordList<std::string>::kDefaultCap / 2);
    ASSERT_FALSE(lines.empty());
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(lines.back(), "line " + std::to_string(n - 1));
    EXPECT_EQ(posted.back(), "n" + std::to_string(n - 1));
    EXPECT_TRUE(runtime.takeLogLines().empty());
}

// The host runs frames of the Director's animation interval: the game
// time, the clock and the frame count follow it.
TEST(HostRuntimeTest, FramesLastTheDirectorsAnimationInterval) {
    HostRuntime& runtime = hosttest::sharedRuntime();
    auto* director = engine::Director::getInstance();
    ASSERT_DOUBLE_EQ(runtime.frameInterval(), 1.0 / 60.0);

    const double time0 = runtime.time();
    const double clock0 = engine::Clock::now();
    const long frame0 = runtime.frame();
    runtime.advanceFrames(6);
    EXPECT_NEAR(runtime.time() - time0, 0.1, 1e-12);
    EXPECT_NEAR(engine::Clock::now() - clock0, 0.1, 1e-6);  // epoch seconds: steps of 2.4e-7

    director->setAnimationInterval(1.0 / 30.0);
    runtime.advanceFrames(3);
    director->setAnimationInterval(1.0 / 60.0);
    EXPECT_EQ(runtime.frame() - frame0, 9);
    EXPECT_NEAR(runtime.time() - time0, 0.2, 1e-12);
    EXPECT_NEAR(engine::Clock::now() - clock0, 0.2, 1e-6);
}

// A window frame lasts the wall time since the previous frame (at least one
// interval), so game time keeps up with real time when frames are late.
TEST(HostRuntimeTest, AnElapsedFrameLastsTheWallTimeSinceThePreviousOne) {
    HostRuntime& runtime = hosttest::sharedRuntime();
    // Wall time from before the first frame's own reading, so it spans the
    // whole frame whatever else the machine is doing.
    const auto wall0 = std::chrono::steady_clock::now();
    runtime.advanceFrameElapsed();
    const double time0 = runtime.time();
    const double clock0 = engine::Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    runtime.advanceFrameElapsed();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double dt = runtime.time() - time0;
    EXPECT_GE(dt, 0.1);
    EXPECT_LE(dt, wall + 1e-3);
    EXPECT_NEAR(engine::Clock::now() - clock0, dt, 1e-5);
    EXPECT_NEAR(engine::Director::getInstance()->getDeltaTime(), dt, 1e-5);

    // A frame that comes early still lasts one interval.
    const double time1 = runtime.time();
    runtime.advanceFrameElapsed();
    EXPECT_GE(runtime.time() - time1, runtime.frameInterval() - 1e-9);
    // The driver's frames keep the fixed interval.
    const double time2 = runtime.time();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    runtime.advanceFrames(1);
    EXPECT_NEAR(runtime.time() - time2, runtime.frameInterval(), 1e-12);
}

TEST(HostRuntimeTest, ScreenshotWritesOnlyARegularFileInAnExistingFolder) {
    HostRuntime& runtime = hosttest::sharedRuntime();
    gametest::ScratchDir dir("shot");
    ASSERT_TRUE(dir.made());
    std::string error;

    EXPECT_TRUE(runtime.screenshot(dir.file("a.png"), &error)) << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("a.png")));
    EXPECT_TRUE(runtime.screenshot(dir.file("a.png"), &error)) << "a regular file is replaced: " << error;

    const std::string missing = dir.file("new/folder/b.png");
    EXPECT_FALSE(runtime.screenshot(missing, &error));
    EXPECT_FALSE(std::filesystem::exists(dir.file("new"))) << "no folder is made";

    std::filesystem::create_directory(dir.file("folder"));
    EXPECT_FALSE(runtime.screenshot(dir.file("folder"), &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));

    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(runtime.screenshot(dir.file("pipe"), &error));
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("pipe")));

    std::filesystem::create_symlink(dir.file("a.png"), dir.file("link.png"));
    EXPECT_FALSE(runtime.screenshot(dir.file("link.png"), &error));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.png")));
}

// The settings screen shows the app's version: the simulated Java side
// answers the build's, as a phone's answers its package's.
TEST(HostRuntimeTest, TheJavaSideAnswersTheBuildsVersionName) {
    hosttest::sharedRuntime();
    EXPECT_EQ(FunctionLibrary::getInstance()->getVersionName(), RB_VERSION_NAME);
    EXPECT_FALSE(std::string(RB_VERSION_NAME).empty());
}

}  // namespace
}  // namespace host

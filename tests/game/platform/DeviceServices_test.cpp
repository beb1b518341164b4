/*
 * Checks the game's device services against a simulated Java side: which Java method each call
 * reaches, with what signature and arguments, and how the answers come back. Tests set answers or
 * mark methods missing, call the service, then take the recorded calls, which also empties the
 * record for the next step. Both services are singletons, and DeviceManager keeps the memory size
 * it once read, so its tests reset it first. Reminder delays and the tall-window rule are checked
 * by plain numbers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/platform/DeviceManager.h"
#include "Classes/platform/FunctionLibrary.h"
#include "PlatformTestEnv.h"
#include "engine/base/Clock.h"
#include "engine/java/JavaValue.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/storage/SettingsStore.h"

namespace {

using engine::JavaValue;
using platformtest::PlatformTest;
using Strings = std::vector<std::string>;

// JNI class names use slashes instead of dots; answers and recorded calls are matched by these
// strings.
const char kFunctions[] = "cn/kelpmoor/toolkit/FunctionLibrary";
const char kDevice[] = "cn/kelpmoor/toolkit/DeviceLibrary";

FunctionLibrary* functions() {
    return FunctionLibrary::getInstance();
}

class FunctionLibraryTest : public PlatformTest {};

// JNI finds a method by exact name and signature, so the table pins both. Several Java names
// differ from the C++ ones: doAlert calls alert, getVersionName calls getCurVersionName and
// getReleaseVersion calls GetReleaseVersion with a capital G.
TEST_F(FunctionLibraryTest, EachOperationCallsItsJavaMethod) {
    struct Row {
        std::function<void()> call;
        const char* method;
        const char* signature;
        // Arguments in order, each with its type in front: i: for an int, s: for a string.
        Strings args;
    };
    FunctionLibrary* f = functions();
    const std::vector<Row> rows = {
        {[f] { f->doRate(); }, "doRate", "()V", {}},
        {[f] { f->doShake(5); }, "doShake", "(I)V", {"i:5"}},
        {[f] { f->doSendEmail(); }, "doSendEmail", "()V", {}},
        {[f] { f->doAlert("ads_notloaded"); }, "alert", "(Ljava/lang/String;)V", {"s:ads_notloaded"}},
        {[f] { f->openWebUrl("https://example.org/TOS.html"); },
         "openWebUrl",
         "(Ljava/lang/String;)V",
         {"s:https://example.org/TOS.html"}},
        {[f] { f->getVersionName(); }, "getCurVersionName", "()Ljava/lang/String;", {}},
        {[f] { f->getReleaseVersion(); }, "GetReleaseVersion", "()Ljava/lang/String;", {}},
        {[f] { f->getCurrentCountry(); }, "getCurrentCountry", "()Ljava/lang/String;", {}},
        {[f] { f->getAppPageInfo(); }, "getAppPageInfo", "()Ljava/lang/String;", {}},
        {[f] { f->copyToPhoto("/tmp/shot.png", "shot"); },
         "copyToPhoto",
         "(Ljava/lang/String;Ljava/lang/String;)Z",
         {"s:/tmp/shot.png", "s:shot"}},
        {[f] { f->doShareImage("a", "b", "c"); },
         "doShareImage",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
         {"s:a", "s:b", "s:c"}},
        {[f] { f->doOpenStoreUrl("market://x"); },
         "doOpenStoreUrl",
         "(Ljava/lang/String;)V",
         {"s:market://x"}},
        {[f] { f->isNetworkConnected(); }, "isNetworkConnected", "()Z", {}},
        {[f] { f->getIsADMOBScreenOut(); }, "getIsADMOBScreenOut", "()Z", {}},
        {[f] { f->addNoticfy(25260); }, "addNoticfy", "(I)V", {"i:25260"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        row.call();
        // Exactly one call may be on record, so an operation that made a second Java call would
        // fail here.
        expectOnlyCall(kFunctions, row.method, row.signature, row.args);
    }
}

TEST_F(FunctionLibraryTest, ResultsComeFromJavaAndDefaultWhenMissing) {
    // No answers are set yet, so strings come back empty and booleans false.
    EXPECT_EQ(functions()->getAppPageInfo(), "");
    EXPECT_EQ(functions()->getVersionName(), "");
    EXPECT_FALSE(functions()->copyToPhoto("p", "n"));
    EXPECT_FALSE(functions()->isNetworkConnected());

    // The capitals must survive: the name is handed on just as Java gave it.
    java_->setAnswer(kFunctions, "getAppPageInfo", JavaValue::ofString("cn.Kelpmoor.Rhymblast2"));
    java_->setAnswer(kFunctions, "getCurVersionName", JavaValue::ofString("2.3.1"));
    java_->setAnswer(kFunctions, "copyToPhoto", JavaValue::ofBool(true));
    java_->setAnswer(kFunctions, "getCurrentCountry", JavaValue::ofString("BR"));
    EXPECT_EQ(functions()->getAppPageInfo(), "cn.Kelpmoor.Rhymblast2");
    EXPECT_EQ(functions()->getVersionName(), "2.3.1");
    EXPECT_TRUE(functions()->copyToPhoto("p", "n"));
    EXPECT_EQ(functions()->getCurrentCountry(), "BR");

    // Marking the method missing outweighs the answer set above, and the result falls back to the
    // empty string instead of the last known version.
    java_->setMissing(kFunctions, "getCurVersionName");
    EXPECT_EQ(functions()->getVersionName(), "");
}

TEST_F(FunctionLibraryTest, VibrationSwitchIsStoredAndShakesStillPassThrough) {
    EXPECT_TRUE(functions()->getEnableShake());  // absent: on
    functions()->setEnableShake(false);
    EXPECT_FALSE(functions()->getEnableShake());
    // The default is the opposite of the expected value, so the check passes only if false was
    // really stored.
    EXPECT_FALSE(engine::SettingsStore::getInstance()->getBoolForKey("EnableShake", true));
    // Drops whatever was recorded so far, so that onlyCall sees just the shake.
    java_->takeCalls();
    functions()->doShake(10);  // the Java side decides whether to vibrate
    EXPECT_EQ(onlyCall().method, "doShake");
    functions()->setEnableShake(true);
    EXPECT_TRUE(engine::SettingsStore::getInstance()->getBoolForKey("EnableShake", false));
}

TEST(DailyNotice, DelayReachesTheNextNoonOrEveningReminder) {
    struct Row {
        int h, m, s;
        int delay;
    };
    // The delays aim at 12:01:00 or 19:01:00, but the target changes on the full hour. 11:59:30
    // gives 90 seconds to 12:01; 12:00:00 already gives 25260, which is 7 h 1 min to 19:01;
    // 19:00:00 gives 61260, which is 17 h 1 min to 12:01 the next day.
    const Row rows[] = {
        {11, 59, 30, 90}, {12, 0, 0, 25260},   {19, 0, 0, 61260}, {0, 0, 0, 43260},
        {18, 59, 59, 61}, {23, 59, 59, 43261}, {11, 59, 0, 120},  {18, 0, 0, 3660},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FunctionLibrary::getDailyNoticeDelay(row.h, row.m, row.s), row.delay)
            << row.h << ":" << row.m << ":" << row.s;
    }
}

TEST_F(FunctionLibraryTest, DailyNoticeUsesTheClocksLocalTime) {
    // Fixes the time zone before the text is parsed, so that the result does not depend on the
    // machine running the test.
    gametest::useUtc();
    double start = 0;
    ASSERT_TRUE(engine::Clock::parseLocal("2026-03-14T11:59:30", &start));
    engine::Clock::setFixedStart(start);
    functions()->addDailyNotice();
    // Back to real time before the checks, so that a failing one cannot leave the clock fixed for
    // later tests.
    engine::Clock::useRealTime();
    const engine::JavaCall call = onlyCall();
    EXPECT_EQ(call.method, "addNoticfy");
    EXPECT_EQ(call.signature, "(I)V");
    // 11:59:30 is 90 seconds before 12:01:00, as in the table above.
    EXPECT_EQ(describe(call.args), Strings{"i:90"});
}

TEST_F(FunctionLibraryTest, TallWindowsAreAtLeastTwiceAsHighAsWide) {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    EXPECT_FALSE(FunctionLibrary::getInstance()->isDeviceIPhoneX());  // no window yet
    // The limit is included: 1440 / 720 is exactly 2 and counts as tall, while 1439 falls just
    // short. Turned on its side, 1280 x 720 is not tall, because height is compared with width and
    // not the longer side with the shorter.
    const std::pair<engine::Size, bool> rows[] = {
        {{720, 1280}, false}, {{720, 1440}, true},  {{1080, 2340}, true},
        {{1280, 720}, false}, {{720, 1439}, false},
    };
    for (const auto& [size, tall] : rows) {
        director->setView(engine::View::createWithFrameSize("test", size));
        EXPECT_EQ(FunctionLibrary::getInstance()->isDeviceIPhoneX(), tall)
            << size.width << "x" << size.height;
    }
    // Removes the last window, since the director is shared with the tests that follow.
    director->reset();
}

class DeviceManagerTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The instance outlives each test, and a memory size kept from an earlier one would hide
        // the answers set here.
        DeviceManager::getInstance()->reset();
    }
};

TEST_F(DeviceManagerTest, LowMemoryMeansAtMost1024OrUnreadable) {
    struct Row {
        const char* what;
        bool answered;
        long long answer;
        int total;
        bool low;
    };
    // Java returns a 64-bit long, of which only the low 32 bits are kept, as a signed int.
    // 0x100000400 becomes 0x400, or 1024, and 0xFFFFFFFF becomes -1. A missing method gives 0, and
    // both 0 and -1 count as low memory.
    const Row rows[] = {
        {"1024", true, 1024, 1024, true},
        {"1025", true, 1025, 1025, false},
        {"4096", true, 4096, 4096, false},
        {"missing method", false, 0, 0, true},
        {"low word 1024", true, 0x100000400LL, 1024, true},
        {"low word negative", true, 0xFFFFFFFFLL, -1, true},
        {"low word 8192", true, (7LL << 32) + 8192, 8192, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        java_->clearAnswers();
        // Set in every row, so that the mark from the missing method row is lifted again for the
        // next one.
        java_->setMissing(kDevice, "getTotalMemory", !row.answered);
        if (row.answered) java_->setAnswer(kDevice, "getTotalMemory", JavaValue::ofLong(row.answer));
        DeviceManager::getInstance()->reset();
        EXPECT_EQ(DeviceManager::getInstance()->getTotalMemory(), row.total);
        // Forgets the size just read, so that isLowMemoryDevice has to obtain it by itself and is
        // tested without help from getTotalMemory.
        DeviceManager::getInstance()->reset();
        EXPECT_EQ(DeviceManager::getInstance()->isLowMemoryDevice(), row.low);
        java_->takeCalls();
    }
}

TEST_F(DeviceManagerTest, MemoryIsAskedOnceAndTheAnswerStays) {
    java_->setTotalMemoryMb(900);
    EXPECT_TRUE(DeviceManager::getInstance()->isLowMemoryDevice());
    const engine::JavaCall call = onlyCall();
    EXPECT_EQ(call.className, kDevice);
    EXPECT_EQ(call.method, "getTotalMemory");
    EXPECT_EQ(call.signature, "()J");

    java_->setTotalMemoryMb(8192);
    // Java would now say 8192, but the 900 read first still counts, and the empty call list shows
    // that Java was not asked again.
    EXPECT_TRUE(DeviceManager::getInstance()->isLowMemoryDevice());
    EXPECT_TRUE(java_->takeCalls().empty());

    java_->setAnswer(kDevice, "getMemoryFree", JavaValue::ofLong(300));
    EXPECT_EQ(DeviceManager::getInstance()->getMemoryFree(), 300);
    EXPECT_EQ(onlyCall().signature, "()J");
    // No network answer is set, yet the result is true; FunctionLibrary's method of the same name
    // gives false in that state.
    EXPECT_TRUE(DeviceManager::getInstance()->isNetworkConnected());
}

}  // namespace

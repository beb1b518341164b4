/*
 * Sends text commands to the driver and checks the JSON that comes back, along with the effect on
 * the running game. The tests share one runtime, so frame counts are compared with a count taken
 * beforehand and not with fixed numbers. Stored values can outlast a test too: the refused
 * commands use key k and the accepted ones f and d, which keeps the check that k is absent
 * independent of test order.
 */
#include "host/Driver.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "tests/host/SharedRuntime.h"

namespace host {
namespace {

// A parse error is recorded without stopping the test, so the caller still gets a document, which
// may not be an object.
rapidjson::Document answer(Driver& driver, const std::string& line) {
    bool quit = false;
    const std::string text = driver.execute(line, &quit);
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    EXPECT_FALSE(doc.HasParseError()) << line << " -> " << text;
    return doc;
}

// Numbers out of their range or not finite are refused with an error answer,
// and nothing happens: no frame runs (once, 99999999999999999999 frames ran
// for ever and 1e300 seconds ran none but answered ok).
TEST(DriverTest, OutOfRangeAndNonFiniteNumbersGetAnErrorAnswer) {
    HostRuntime& runtime = hosttest::sharedRuntime();
    Driver driver(runtime);
    const char* const lines[] = {
        "frames 99999999999999999999",
        "frames 1000000001",
        "frames -1",
        "frames 1e3",
        "seconds 1e300",
        "seconds 1e400",
        "seconds inf",
        "seconds nan",
        "seconds -0.5",
        "until nosuchnode 1e300",
        "until nosuchnode nan",
        "tap 1e39 10",
        "touch down 10 -inf",
        "drag 0 0 10 10 99999999999999999999",
        "drag 0 0 10 10 0",
        "drag 0 0 1e300 10 2",
        "store set k int 2147483648",
        "store set k float 1e39",
        "store set k float nan",
        "store set k double 1e400",
        "javaset cn/kelpmoor/toolkit/DeviceLibrary getTotalMemory 99999999999999999999",
        "javaset cn/kelpmoor/toolkit/DeviceLibrary getTotalMemory inf",
        "javaset cn/kelpmoor/toolkit/DeviceLibrary getTotalMemory 1e39",
    };
    for (const char* line : lines) {
        const long frame = runtime.frame();
        const rapidjson::Document doc = answer(driver, line);
        // Reading a member of anything but an object trips an assertion inside RapidJSON, so the
        // type is checked first.
        ASSERT_TRUE(doc.IsObject()) << line;
        EXPECT_FALSE(doc["ok"].GetBool()) << line;
        EXPECT_TRUE(doc.HasMember("error")) << line;
        EXPECT_EQ(runtime.frame(), frame) << line;
    }
    // The refused store commands above all wrote to k, and none of them may have left a value.
    const rapidjson::Document stored = answer(driver, "store get k");
    EXPECT_FALSE(stored["present"].GetBool());
}

TEST(DriverTest, NumbersInRangeStillWork) {
    HostRuntime& runtime = hosttest::sharedRuntime();
    Driver driver(runtime);
    const long frame = runtime.frame();
    EXPECT_TRUE(answer(driver, "frames 2")["ok"].GetBool());
    EXPECT_TRUE(answer(driver, "seconds 0.5")["ok"].GetBool());
    // At 60 frames a second 0.5 s is 30 frames, which with the 2 before them makes 32.
    EXPECT_EQ(runtime.frame(), frame + 32);
    // The node never appears, so the wait runs its full 0.05 s, 3 more frames, and the answer
    // carries the frame it ended on.
    EXPECT_TRUE(answer(driver, "until nosuchnode 0.05")["frame"].GetInt64() == frame + 35);
    EXPECT_TRUE(answer(driver, "store set f float 3.4e38")["ok"].GetBool());
    EXPECT_TRUE(answer(driver, "store set d double -1e300")["ok"].GetBool());
    EXPECT_EQ(answer(driver, "store get d")["value"].GetDouble(), -1e300);
    EXPECT_TRUE(answer(driver, "tap -1e30 1e30")["ok"].GetBool());
}

TEST(DriverTest, AnswersAreValidUtf8WhateverTheCommandHeld) {
    HostRuntime& runtime = hosttest::sharedRuntime();
    Driver driver(runtime);
    bool quit = false;
    // A surrogate and an overlong form in a plain word: each comes back in
    // the error message with every byte replaced by U+FFFD.
    const std::string text = driver.execute("find \xED\xA0\x80\xE0\x80\xAF", &quit);
    EXPECT_NE(text.find("'\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD'"),
              std::string::npos)
        << text;
    // U+FFFD is encoded as EF BF BD, so finding ED or E0 would mean a raw input byte got through.
    EXPECT_EQ(text.find('\xED'), std::string::npos) << text;
    EXPECT_EQ(text.find('\xE0'), std::string::npos) << text;
}

}  // namespace
}  // namespace host

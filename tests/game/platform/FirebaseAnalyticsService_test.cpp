/*
 * Checks the Java call that each tracking helper produces: the class, method, JNI signature and
 * arguments. The helpers run against the fixture's java_, which records the calls until
 * takeCalls() hands them over and empties the record. The singleton service holds the Java class
 * name used for the calls, so a test that changes it affects every later call until the name is
 * set again.
 */
#include "Classes/platform/FirebaseAnalyticsService.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PlatformTestEnv.h"

namespace {

using platformtest::PlatformTest;
using Strings = std::vector<std::string>;

const char kClass[] = "cn/kelpmoor/toolkit/FirebaseAnalyticsLibrary";
const char kSss[] = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

class AnalyticsTest : public PlatformTest {};

TEST_F(AnalyticsTest, EachCallReachesItsJavaMethodWithItsSignature) {
    struct Row {
        const char* what;
        std::function<void()> call;
        const char* method;
        const char* signature;
        Strings args;
    };
    // Expected arguments carry their kind as a prefix: "s:" for a string and "i:" for an int, so
    // trackLevelUp(7) gives "i:7". An empty text is still passed, as a bare "s:", and does not
    // fall back to a shorter overload.
    const std::vector<Row> rows = {
        {"event",
         [] { track_firebase_event("first_loading"); },
         "trackEvent",
         "(Ljava/lang/String;)V",
         {"s:first_loading"}},
        {"event with one parameter",
         [] { track_firebase_event("enter_ingame", "SONG_NAME", "Blue Sky"); },
         "trackEvent2",
         kSss,
         {"s:enter_ingame", "s:SONG_NAME", "s:Blue Sky"}},
        {"event with lists",
         [] { track_firebase_event_list("click_revive_adrevive", "percent;star", "12;3"); },
         "trackEvent3",
         kSss,
         {"s:click_revive_adrevive", "s:percent;star", "s:12;3"}},
        {"user property",
         [] { track_firebase_setproperty("diamond_total", "250"); },
         "setUserProperty",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         {"s:diamond_total", "s:250"}},
        {"level up",
         [] { FirebaseAnalyticsService::getInstance()->trackLevelUp(7); },
         "trackLevelUp",
         "(I)V",
         {"i:7"}},
        {"empty texts", [] { track_firebase_event("", "", ""); }, "trackEvent2", kSss, {"s:", "s:", "s:"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.call();
        expectOnlyCall(kClass, row.method, row.signature, row.args);
    }
}

TEST_F(AnalyticsTest, EveryCallIsSentAndMissingMethodsDropSilently) {
    track_firebase_event("enter_readypage_gun");
    track_firebase_event("enter_readypage_gun");
    std::vector<engine::JavaCall> calls = java_->takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(describe(calls[1].args), Strings{"s:enter_readypage_gun"});

    // With trackEvent3 missing, the list event leaves no record, and the event after it still goes
    // out through trackEvent. That is why exactly one call is expected.
    java_->setMissing(kClass, "trackEvent3");
    track_firebase_event_list("unlock_gun", "gun_name;way;placement", "AK;ad;shoppage");
    track_firebase_event("after");
    calls = java_->takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "trackEvent");
}

TEST_F(AnalyticsTest, TheJavaClassNameCanBeChanged) {
    FirebaseAnalyticsService* service = FirebaseAnalyticsService::getInstance();
    EXPECT_EQ(service->getJavaClassName(), kClass);
    service->setJavaClassName("org/example/Analytics");
    track_firebase_event("x");
    EXPECT_EQ(onlyCall().className, "org/example/Analytics");
    // Puts the name back so that the changed one does not outlive this test in the shared
    // instance.
    service->setJavaClassName(kClass);
}

}  // namespace

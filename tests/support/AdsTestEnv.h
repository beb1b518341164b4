// Shared set-up of the advert and revive tests: the game-test environment
// (the packaged resources, a scratch store, a 720 x 1280 view, English texts,
// a fixed clock) with a fresh simulated Java side whose adverts answer 1.0 s
// of game time after they are shown, the advert callbacks registered as
// start-up does, and an empty scene running.
#pragma once

#include <string>
#include <vector>

#include "tests/support/GameTestEnv.h"

namespace adstest {

using gametest::kAdmob;
using gametest::kAnalytics;
using gametest::kFrame;

class AdsTest : public gametest::GameTest {
protected:
    AdsTest() : GameTest("ads", 7) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        MobileAdsLibrary::registerNativeCallbacks();
        scene_ = gametest::runEmptyScene();
        forgetRecords();
        unread_.clear();
    }

    // A test group, so the start-up draws nothing.
    void storeDefaults() override { store()->setIntegerForKey("mChickenNum", 1); }

    // The recorded calls to one class (and method, when given) since the
    // last look at them; calls of other kinds wait for their own look.
    std::vector<engine::JavaCall> takeCalls(const std::string& className, const std::string& method = "") {
        for (engine::JavaCall& call : java_->takeCalls()) unread_.push_back(std::move(call));
        std::vector<engine::JavaCall> picked, rest;
        for (engine::JavaCall& call : unread_) {
            const bool match = call.className == className && (method.empty() || call.method == method);
            (match ? picked : rest).push_back(std::move(call));
        }
        unread_.swap(rest);
        return picked;
    }
    // The analytics events since the last look, as "name|key|value" (keys
    // and values as sent).
    std::vector<std::string> takeEvents() {
        std::vector<std::string> out;
        for (const engine::JavaCall& call : takeCalls(kAnalytics)) {
            if (call.method == "trackEvent2" || call.method == "trackEvent3") out.push_back(joinArgs(call));
        }
        return out;
    }
    // The advert methods called since the last look, in order.
    std::vector<std::string> takeAdvertMethods() {
        std::vector<std::string> out;
        for (const engine::JavaCall& call : takeCalls(kAdmob)) out.push_back(call.method);
        return out;
    }

    std::vector<engine::JavaCall> unread_;
};

}  // namespace adstest

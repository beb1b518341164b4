// Shared set-up of the platform bridge tests: a fresh simulated Java side
// whose call record the tests read, and a settings store in a scratch
// directory.
#pragma once

#include <string>
#include <vector>

#include "tests/support/GameTestEnv.h"

namespace platformtest {

class PlatformTest : public ::testing::Test {
protected:
    PlatformTest() : scratch_("platform") {}

    void SetUp() override {
        java_ = gametest::useSimulatedJava();
        ASSERT_NO_FATAL_FAILURE(gametest::useScratch(scratch_, {}));
    }

    void TearDown() override {
        engine::JavaBridge::setBackend(nullptr);
        gametest::leaveScratch();
    }

    // The one call recorded since the last look.
    engine::JavaCall onlyCall() {
        std::vector<engine::JavaCall> calls = java_->takeCalls();
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? engine::JavaCall{} : calls.front();
    }

    // Checks that exactly one call was recorded since the last look, and that
    // it went to that class and method with that signature and arguments.
    void expectOnlyCall(const std::string& className, const std::string& method, const std::string& signature,
                        const std::vector<std::string>& args) {
        const engine::JavaCall call = onlyCall();
        EXPECT_EQ(call.className, className);
        EXPECT_EQ(call.method, method);
        EXPECT_EQ(call.signature, signature);
        EXPECT_EQ(describe(call.args), args);
    }

    // The arguments as text ("s:name", "i:90", "z:true") for comparing.
    static std::vector<std::string> describe(const engine::JavaArgs& args) {
        std::vector<std::string> out;
        for (const engine::JavaValue& v : args) {
            switch (v.kind) {
                case engine::JavaValue::Kind::String:
                    out.push_back("s:" + v.s);
                    break;
                case engine::JavaValue::Kind::Int:
                    out.push_back("i:" + std::to_string(v.i));
                    break;
                case engine::JavaValue::Kind::Long:
                    out.push_back("j:" + std::to_string(v.l));
                    break;
                case engine::JavaValue::Kind::Bool:
                    out.push_back(v.b ? "z:true" : "z:false");
                    break;
                case engine::JavaValue::Kind::Float:
                    out.push_back("f:" + std::to_string(v.f));
                    break;
                case engine::JavaValue::Kind::Void:
                    out.push_back("v");
                    break;
            }
        }
        return out;
    }

    gametest::ScratchDir scratch_;
    engine::SimulatedJava* java_ = nullptr;
};

}  // namespace platformtest

// Shared set-up of the platform bridge tests: a fresh simulated Java side
// whose call record the tests read, and a settings store in a temp dir.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/java/JavaBridge.h"
#include "engine/java/SimulatedJava.h"
#include "engine/storage/SettingsStore.h"

namespace platformtest {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto java = std::make_unique<engine::SimulatedJava>();
        java_ = java.get();
        engine::JavaBridge::setBackend(std::move(java));
        char pattern[] = "/tmp/rb_platform_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tmp_ = pattern;
        ASSERT_TRUE(engine::SettingsStore::getInstance()->open(tmp_ + "/settings.db"));
    }

    void TearDown() override {
        engine::JavaBridge::setBackend(nullptr);
        engine::SettingsStore::getInstance()->close();
        std::error_code ec;
        std::filesystem::remove_all(tmp_, ec);
    }

    // The one call recorded since the last look.
    engine::JavaCall onlyCall() {
        std::vector<engine::JavaCall> calls = java_->takeCalls();
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? engine::JavaCall{} : calls.front();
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

    engine::SimulatedJava* java_ = nullptr;
    std::string tmp_;
};

}  // namespace platformtest

// Shared set-up of the localization tests: a fresh writable directory (looked
// up before the search paths, so a test can shadow a fixture file by writing
// one there), a settings store in it, the fixture tables as the resources,
// the device language and a string table back at its first-creation state.
#pragma once

#include <string>

#include "Classes/i18n/CSingleton.h"
#include "Classes/i18n/CStrinCfg.h"
#include "engine/base/Device.h"
#include "tests/support/GameTestEnv.h"

namespace i18ntest {

inline std::string fixtureDir(const std::string& name) {
    return std::string(RB_SOURCE_DIR) + "/tests/fixtures/i18n/" + name + "/";
}

class I18nTest : public ::testing::Test {
protected:
    I18nTest() : scratch_("i18n") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(gametest::useScratch(scratch_, {fixtureDir("base")}));
        engine::Device::setLanguageCode("en");
        CSingleton<CStrinCfg>::getInstance()->reset();
    }

    void TearDown() override { gametest::leaveScratch(); }

    // Writes a file below the writable directory, where relative names are
    // found first.
    void writeFile(const std::string& relative, const std::string& bytes) {
        ASSERT_TRUE(gametest::writeFile(scratch_.file(relative), bytes)) << relative;
    }

    static std::string readFixture(const std::string& relative) {
        return gametest::readFile(fixtureDir("") + relative);
    }

    gametest::ScratchDir scratch_;
};

// Malformed contents shared by the JSON and XML readers' tests.
inline std::string binaryGarbage() {
    std::string bytes;
    unsigned int x = 12345u;
    for (int k = 0; k < 4096; ++k) {
        x = x * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(x >> 24));
    }
    return bytes;
}

}  // namespace i18ntest

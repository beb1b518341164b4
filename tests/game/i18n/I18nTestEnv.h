// Shared set-up of the localization tests: a fresh writable directory (looked
// up before the search paths, so a test can shadow a fixture file by writing
// one there), a settings store in it, the fixture tables as the resources,
// the device language and a string table back at its first-creation state.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/i18n/CSingleton.h"
#include "Classes/i18n/CStrinCfg.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Device.h"
#include "engine/storage/SettingsStore.h"

namespace i18ntest {

inline std::string fixtureDir(const std::string& name) {
    return std::string(RB_SOURCE_DIR) + "/tests/fixtures/i18n/" + name + "/";
}

class I18nTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rb_i18n_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tmp_ = pattern;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(tmp_);
        files->setSearchPaths({fixtureDir("base")});
        ASSERT_TRUE(engine::SettingsStore::getInstance()->open(tmp_ + "/settings.db"));
        engine::Device::setLanguageCode("en");
        CSingleton<CStrinCfg>::getInstance()->reset();
    }

    void TearDown() override {
        engine::SettingsStore::getInstance()->close();
        std::error_code ec;
        std::filesystem::remove_all(tmp_, ec);
    }

    // Writes a file below the writable directory, where relative names are
    // found first.
    void writeFile(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path path = std::filesystem::path(tmp_) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }

    static std::string readFixture(const std::string& relative) {
        std::ifstream in(fixtureDir("") + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string tmp_;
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

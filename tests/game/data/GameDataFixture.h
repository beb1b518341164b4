// A fresh GameData per test: a scratch writable directory with its own
// settings store, the fixture catalogs on the search path, a 720 x 1280 view,
// a fixed clock (TZ=UTC), a fixed random seed, and a recording Java side.
#pragma once

#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "tests/support/GameTestEnv.h"

namespace datatest {

using gametest::kSundayNoon;
constexpr double kDay = 86400.0;

class GameDataTest : public ::testing::Test {
protected:
    GameDataTest() : writable("data") {}

    void SetUp() override {
        gametest::useUtcClock(kSundayNoon);
        engine::Random::getInstance()->seed(20240107);
        engine::Director::getInstance()->reset();
        gametest::makeView();
        ASSERT_NO_FATAL_FAILURE(gametest::useScratch(writable, {fixtureDir(searchFolder())}));
        // Test group A unless a test starts from an empty store.
        store()->setIntegerForKey("mChickenNum", 1);
        GameData::destroyInstance();
    }

    void TearDown() override {
        GameData::destroyInstance();
        gametest::leaveScratch();
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance()->clear();
        engine::Clock::useRealTime();
    }

    // The folder below tests/fixtures/data that holds the "data/" tables.
    virtual std::string searchFolder() const { return "catalog"; }

    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    static engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }

    // A new start of the game on the same store.
    GameData* start() {
        GameData::destroyInstance();
        return GameData::getInstance();
    }
    GameData* startWithSongs() {
        GameData* data = start();
        data->addSongList(true);
        return data;
    }

    // Forgets the test group, so the store is as on a first launch.
    void emptyStore() { store()->removeKey("mChickenNum"); }

    // Replaces a packaged table for this test (relative names resolve below
    // the writable directory first).
    void overrideData(const std::string& name, const std::string& text) {
        writable.write("data/" + name, text);
    }

    ScratchDir writable;
};

}  // namespace datatest

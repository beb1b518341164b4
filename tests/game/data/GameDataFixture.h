// A fresh GameData per test: a scratch writable directory with its own
// settings store, the fixture catalogs on the search path, a 720 x 1280 view,
// a fixed clock (TZ=UTC), a fixed random seed, and a recording Java side.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include "Classes/data/GameData.h"
#include "DataTestSupport.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/GLView.h"
#include "engine/storage/SettingsStore.h"

namespace datatest {

// 2024-01-07T12:00:00Z, a Sunday.
constexpr double kSundayNoon = 1704628800.0;
constexpr double kDay = 86400.0;

class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        engine::Clock::setFixedStart(kSundayNoon);
        engine::Random::getInstance()->seed(20240107);
        engine::Director::getInstance()->reset();
        engine::GLView* view = engine::GLView::createWithFrameSize("test", engine::Size(720, 1280));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setOpenGLView(view);
        files()->setWritablePath(writable.path());
        files()->setSearchPaths({fixtureDir(searchFolder())});
        ASSERT_TRUE(store()->open(writable.file("settings.db")));
        // Test group A unless a test starts from an empty store.
        store()->setIntegerForKey("mChickenNum", 1);
        GameData::destroyInstance();
    }

    void TearDown() override {
        GameData::destroyInstance();
        store()->close();
        files()->setSearchPaths({});
        files()->setWritablePath("");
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

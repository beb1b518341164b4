#include "engine/storage/MappedWalVfs.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"
#include "tests/support/StoreFiles.h"

namespace {

using engine::MappedWalVfs;
using engine::SettingsStore;

void copyFile(const std::string& from, const std::string& to) {
    rbtest::writeFile(to, rbtest::readFile(from));
}

std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Every row of the store's table as text, read by plain SQLite (its default
// VFS, its own locking), as any other SQLite program would read the files.
std::map<std::string, std::string> readWithPlainSqlite(const std::string& path) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* select = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, CAST(value AS TEXT) FROM settings;", -1, &select, nullptr),
              SQLITE_OK);
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const char* value = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        rows[key != nullptr ? key : ""] =
            std::string(value != nullptr ? value : "", static_cast<size_t>(sqlite3_column_bytes(select, 1)));
    }
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(select);
    sqlite3_stmt* check = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &check, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(check), SQLITE_ROW);
    const unsigned char* answer = sqlite3_column_text(check, 0);
    EXPECT_STREQ(answer != nullptr ? reinterpret_cast<const char*>(answer) : "", "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
    return rows;
}

class MappedWalVfsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/rb_wal_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        path_ = dir_ + "/settings.db";
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
        engine::setLogEcho(false);
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::setLogEcho(true);
        ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }

    std::string dir_;
    std::string path_;
    std::vector<std::string> logLines_;
};

TEST_F(MappedWalVfsTest, CommitsGoThroughTheMappingAndReadBackAfterReopening) {
    ASSERT_NE(MappedWalVfs::name(), nullptr);
    SettingsStore store;
    ASSERT_TRUE(store.open(path_));
    const int64_t mapped = MappedWalVfs::mappedWrites();
    const int64_t passed = MappedWalVfs::passedWrites();
    for (int k = 0; k < 2000; ++k) ASSERT_TRUE(store.setIntegerForKey("Gold", k));
    // A frame header and a page a commit, and no write of the log left to
    // the file (the 2,000 commits run through a checkpoint and a restart of
    // the log too).
    EXPECT_GE(MappedWalVfs::mappedWrites() - mapped, 4000);
    EXPECT_EQ(MappedWalVfs::passedWrites() - passed, 0);
    store.close();

    SettingsStore again;
    ASSERT_TRUE(again.open(path_));
    EXPECT_EQ(again.getIntegerForKey("Gold", -1), 1999);
    EXPECT_TRUE(logLines_.empty()) << logLines_[0];
}

// A writer killed at an arbitrary point after a mix of commits: small ones
// through the mapping, a value too large for the mapped window (its frames
// past the window go to the file), a fold of the log (the log emptied and
// grown again). What it left is read by plain SQLite and by the store.
TEST_F(MappedWalVfsTest, KilledWriterLeavesALogThatPlainSqliteReads) {
    const std::string big(static_cast<size_t>(MappedWalVfs::kWindowBytes) + 512 * 1024, 'q');
    std::map<std::string, std::string> expected;
    for (int k = 0; k < 40; ++k) expected["mSongStar" + std::to_string(88300 + k)] = std::to_string(k % 4);
    expected["Gold"] = "320";
    expected["mCurRecStr"] = "12;34;56";
    expected["mBig"] = big;
    expected["after"] = "1";

    ASSERT_TRUE(rbtest::writeThenKill(path_, [&big](SettingsStore& store) {
        bool ok = true;
        for (int k = 0; k <= 300; ++k) ok = store.setIntegerForKey("Gold", k) && ok;
        if (!store.flush()) return 4;
        for (int k = 0; k < 40; ++k) {
            ok = store.setIntegerForKey("mSongStar" + std::to_string(88300 + k), k % 4) && ok;
        }
        const int64_t passed = MappedWalVfs::passedWrites();
        ok = store.setStringForKey("mBig", big) && ok;
        if (MappedWalVfs::passedWrites() == passed) return 5;  // the large commit reached past the window
        const int64_t mapped = MappedWalVfs::mappedWrites();
        for (int k = 301; k <= 320; ++k) ok = store.setIntegerForKey("Gold", k) && ok;
        ok = store.setStringForKey("mCurRecStr", "12;34;56") && ok;
        ok = store.setBoolForKey("after", true) && ok;
        if (MappedWalVfs::mappedWrites() - mapped < 40) return 6;  // and the log is mapped again after it
        return ok ? 0 : 7;
    }));

    // The store's own files only: no index file beside the log.
    EXPECT_EQ(listDir(dir_), (std::vector<std::string>{"settings.db", "settings.db-wal"}));

    const std::string copy = dir_ + "/plain.db";
    copyFile(path_, copy);
    copyFile(path_ + "-wal", copy + "-wal");
    const std::map<std::string, std::string> rows = readWithPlainSqlite(copy);
    EXPECT_EQ(rows.size(), expected.size());
    for (const auto& entry : expected) {
        SCOPED_TRACE(entry.first);
        const auto it = rows.find(entry.first);
        ASSERT_NE(it, rows.end());
        EXPECT_TRUE(it->second == entry.second) << it->second.size() << " bytes";
    }

    SettingsStore store;
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(store.getIntegerForKey("Gold", -1), 320);
    EXPECT_EQ(store.getStringForKey("mCurRecStr"), "12;34;56");
    EXPECT_EQ(store.getStringForKey("mBig").size(), big.size());
    EXPECT_TRUE(store.getBoolForKey("after", false));
    EXPECT_TRUE(logLines_.empty()) << logLines_[0];
}

// A log left by another SQLite program, longer than the store's own would
// be, with stale frames and a hole: the store recovers it, and commits
// written over it through the mapping read back in plain SQLite.
TEST_F(MappedWalVfsTest, LogLeftByAnotherProgramIsRecoveredAndWrittenOver) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
                         " WITHOUT ROWID;"
                         "INSERT INTO settings VALUES('Gold', 1, 5);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        for (int k = 0; k < 300; ++k) {
            ASSERT_EQ(sqlite3_exec(db, "UPDATE settings SET value = value + 1 WHERE key = 'Gold';", nullptr,
                                   nullptr, nullptr),
                      SQLITE_OK);
        }
        // Leave the log behind as a killed program would.
        copyFile(path_, dir_ + "/left.db");
        copyFile(path_ + "-wal", dir_ + "/left.db-wal");
        sqlite3_close(db);
    }
    ASSERT_EQ(std::rename((dir_ + "/left.db").c_str(), path_.c_str()), 0);
    ASSERT_EQ(std::rename((dir_ + "/left.db-wal").c_str(), (path_ + "-wal").c_str()), 0);
    std::remove((path_ + "-shm").c_str());
    // A sparse tail past the frames.
    ASSERT_EQ(truncate((path_ + "-wal").c_str(), 3 * 1024 * 1024), 0);

    ASSERT_TRUE(rbtest::writeThenKill(path_, [](SettingsStore& store) {
        if (store.getIntegerForKey("Gold") != 305) return 4;
        bool ok = true;
        for (int k = 0; k < 1500; ++k) ok = store.setIntegerForKey("Gold", 1000 + k) && ok;
        return ok ? 0 : 5;
    }));

    const std::string copy = dir_ + "/plain.db";
    copyFile(path_, copy);
    copyFile(path_ + "-wal", copy + "-wal");
    const std::map<std::string, std::string> rows = readWithPlainSqlite(copy);
    EXPECT_EQ(rows, (std::map<std::string, std::string>{{"Gold", "2499"}}));
}

}  // namespace

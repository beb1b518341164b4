/*
 * Drives SettingsStore against real SQLite files, checking what its setters and getters return as
 * well as what survives on disk. The fixture gives a test its own scratch directory and collects
 * log lines, so that a test can count warnings. Many tests write, close the store, open the same
 * path again and read, because a value seen in one session may live in memory only. Others spoil
 * the file, lock it, protect it or kill the writing process first, and then check whether the file
 * was moved to a ".corrupt" name. A store has to be closed or destroyed before another one can
 * open its file.
 */
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "tests/support/StoreFiles.h"

namespace {

using engine::FileUtils;
using engine::SettingsStore;
using Value = SettingsStore::Value;

// These makers set the type tag together with the one member that belongs to it; setValue and
// sameValue pick the member to use by that tag.
Value makeBool(bool b) {
    Value v;
    v.type = Value::kBool;
    v.b = b;
    return v;
}
Value makeInt(int i) {
    Value v;
    v.type = Value::kInt;
    v.i = i;
    return v;
}
Value makeFloat(float f) {
    Value v;
    v.type = Value::kFloat;
    v.f = f;
    return v;
}
Value makeDouble(double d) {
    Value v;
    v.type = Value::kDouble;
    v.d = d;
    return v;
}
Value makeString(const std::string& s) {
    Value v;
    v.type = Value::kString;
    v.s = s;
    return v;
}

// Turns a tagged Value into a call of the matching typed setter and hands back that setter's
// result. The return after the switch is reached only by a tag outside the five cases.
bool setValue(SettingsStore& store, const std::string& key, const Value& v) {
    switch (v.type) {
        case Value::kBool:
            return store.setBoolForKey(key, v.b);
        case Value::kInt:
            return store.setIntegerForKey(key, v.i);
        case Value::kFloat:
            return store.setFloatForKey(key, v.f);
        case Value::kDouble:
            return store.setDoubleForKey(key, v.d);
        case Value::kString:
            return store.setStringForKey(key, v.s);
    }
    return false;
}

// Same type and same value (bitwise for reals, so NaN and -0.0 count).
::testing::AssertionResult sameValue(const Value& a, const Value& b) {
    // Types are compared before values, so the integer 42 and the string "42" count as different
    // even though the getters convert between them.
    if (a.type != b.type) return ::testing::AssertionFailure() << "type " << a.type << " vs " << b.type;
    bool same = false;
    switch (a.type) {
        case Value::kBool:
            same = a.b == b.b;
            break;
        case Value::kInt:
            same = a.i == b.i;
            break;
        case Value::kFloat:
            same = std::memcmp(&a.f, &b.f, sizeof a.f) == 0;
            break;
        case Value::kDouble:
            same = std::memcmp(&a.d, &b.d, sizeof a.d) == 0;
            break;
        case Value::kString:
            same = a.s == b.s;
            break;
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "values differ (" << a.i << "/" << a.f << "/" << a.d << "/" << a.s
                                         << " vs " << b.i << "/" << b.f << "/" << b.d << "/" << b.s << ")";
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone. Any lstat
// failure reads as absent.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

using rbtest::readFile;
using rbtest::writeFile;

// A scratch directory, the log captured, and FileUtils' writable path restored.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into its argument, which therefore has to be a mutable
        // array and not a string literal.
        char templ[] = "/tmp/rb_store_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        path_ = dir_ + "/settings.db";
        // FileUtils is a shared instance and some tests change its writable path, so the old value
        // is kept here for TearDown to put back.
        savedWritable_ = FileUtils::getInstance()->getWritablePath();
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
        engine::setLogEcho(false);
    }
    void TearDown() override {
        // The sink captured this fixture's address, so it is removed before the fixture object
        // goes away.
        engine::setLogSink(nullptr);
        engine::setLogEcho(true);
        FileUtils::getInstance()->setWritablePath(savedWritable_);
        const std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    std::string dir_;
    std::string path_;
    std::string savedWritable_;
    std::vector<std::string> logLines_;
};

TEST_F(SettingsStoreTest, TypedValuesRoundTripAndKeepTheirType) {
    struct Row {
        const char* key;
        Value value;
    };
    // The order of the rows matters: the later check of "stringText" reads rows[14], so a row
    // inserted above it would shift that index.
    const Row rows[] = {
        {"boolTrue", makeBool(true)},
        {"boolFalse", makeBool(false)},
        {"intMin", makeInt(INT_MIN)},
        {"intMax", makeInt(INT_MAX)},
        {"intZero", makeInt(0)},
        {"floatLatency", makeFloat(0.12f)},
        {"floatTiny", makeFloat(std::numeric_limits<float>::denorm_min())},
        {"floatNegZero", makeFloat(-0.0f)},
        {"doubleBig", makeDouble(1e300)},
        {"doubleThird", makeDouble(1.0 / 3.0)},
        {"doubleInf", makeDouble(-std::numeric_limits<double>::infinity())},
        {"doubleNaN", makeDouble(std::numeric_limits<double>::quiet_NaN())},
        {"floatNaN", makeFloat(std::numeric_limits<float>::quiet_NaN())},
        {"stringEmpty", makeString("")},
        {"stringText", makeString("88316;12;7 \"quoted\" 'single'\nnext line \xD0\xBA\xD0\xBB")},
        {"stringNumeric", makeString("42")},  // stays a string
    };

    SettingsStore store;
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(store.getPath(), path_);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_FALSE(store.hasKey(row.key));
        // The -5 is a marker: for a missing key getValue must return false and also leave the
        // caller's Value as it was.
        Value untouched = makeInt(-5);
        EXPECT_FALSE(store.getValue(row.key, &untouched));
        EXPECT_TRUE(sameValue(untouched, makeInt(-5)));
        EXPECT_EQ(store.getBoolForKey(row.key, true), true);
        EXPECT_EQ(store.getIntegerForKey(row.key, -9), -9);
        EXPECT_EQ(store.getFloatForKey(row.key, 0.8f), 0.8f);
        EXPECT_EQ(store.getDoubleForKey(row.key, 2.5), 2.5);
        EXPECT_EQ(store.getStringForKey(row.key, "def"), "def");
        EXPECT_TRUE(setValue(store, row.key, row.value));
    }
    // A key written again with another type takes the new type.
    EXPECT_TRUE(store.setIntegerForKey("retyped", 3));
    // Same key, second type. The string must replace the integer, which the row count further down
    // confirms.
    EXPECT_TRUE(store.setStringForKey("retyped", "three"));

    // The first pass reads in the session that wrote the values. Its end closes and reopens the
    // store, so the second pass sees what came back from the file.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same session" : "after reopening");
        for (const Row& row : rows) {
            SCOPED_TRACE(row.key);
            EXPECT_TRUE(store.hasKey(row.key));
            Value got;
            ASSERT_TRUE(store.getValue(row.key, &got));
            EXPECT_TRUE(sameValue(got, row.value));
        }
        EXPECT_EQ(store.getStringForKey("retyped"), "three");
        EXPECT_EQ(store.getBoolForKey("boolTrue", false), true);
        EXPECT_EQ(store.getIntegerForKey("intMin", 0), INT_MIN);
        EXPECT_EQ(store.getFloatForKey("floatLatency", 0.0f), 0.12f);
        EXPECT_EQ(store.getDoubleForKey("doubleThird", 0.0), 1.0 / 3.0);
        EXPECT_EQ(store.getStringForKey("stringText"), rows[14].value.s);
        const auto all = store.allValues();
        // 16 rows plus "retyped" make 17 entries; a retyped key kept under both of its types would
        // make 18.
        ASSERT_EQ(all.size(), std::size(rows) + 1);
        // Strictly less-than between neighbours checks two things at once: the keys come sorted,
        // and no key appears twice.
        for (size_t k = 1; k < all.size(); ++k) EXPECT_LT(all[k - 1].first, all[k].first);
        store.close();
        EXPECT_FALSE(store.isOpen());
        ASSERT_TRUE(store.open(path_));
    }
}

TEST_F(SettingsStoreTest, OtherTypesConvert) {
    // One stored value with the answer expected from each getter. The text has no nullopt case
    // because every row converts to a string.
    struct Row {
        Value stored;
        std::optional<bool> b;  // nullopt: the getter's default comes back
        std::optional<int> i;
        std::optional<float> f;
        std::optional<double> d;
        std::string s;
    };
    // Reals are cut toward zero and held to the int range: -1.9 gives -1, and 1e12 gives INT_MAX.
    // Truth is judged on the real value, not on the cut integer, so 0.12f is true although its
    // integer is 0. Text has to be a number as a whole: " 7.5 " passes with its spaces, while
    // "12abc" yields the default and not 12.
    const Row rows[] = {
        {makeInt(3), true, 3, 3.0f, 3.0, "3"},
        {makeInt(0), false, 0, 0.0f, 0.0, "0"},
        {makeBool(true), true, 1, 1.0f, 1.0, "true"},
        {makeFloat(2.5f), true, 2, 2.5f, 2.5, "2.5"},
        {makeFloat(0.12f), true, 0, 0.12f, static_cast<double>(0.12f), "0.12"},
        {makeDouble(-1.9), true, -1, -1.9f, -1.9, "-1.9"},
        {makeDouble(1e12), true, INT_MAX, 1e12f, 1e12, "1000000000000"},
        {makeDouble(1e300), true, INT_MAX, std::numeric_limits<float>::infinity(), 1e300, "1e+300"},
        {makeString("42"), true, 42, 42.0f, 42.0, "42"},
        {makeString(" 7.5 "), true, 7, 7.5f, 7.5, " 7.5 "},
        {makeString("99999999999"), true, INT_MAX, 99999999999.0f, 99999999999.0, "99999999999"},
        {makeString("False"), false, std::nullopt, std::nullopt, std::nullopt, "False"},
        {makeString("abc"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, "abc"},
        {makeString("12abc"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, "12abc"},
        {makeString(""), std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
    };
    SettingsStore store;
    ASSERT_TRUE(store.open(path_));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.s);
        // All rows share the key "k", so each write also replaces a value that often had another
        // type.
        ASSERT_TRUE(setValue(store, "k", row.stored));
        // A bool default can equal the right answer by chance, so both defaults are tried. A
        // converted value must ignore the default, and an unconvertible one must follow it.
        if (row.b) {
            EXPECT_EQ(store.getBoolForKey("k", false), *row.b);
            EXPECT_EQ(store.getBoolForKey("k", true), *row.b);
        } else {
            EXPECT_FALSE(store.getBoolForKey("k", false));
            EXPECT_TRUE(store.getBoolForKey("k", true));
        }
        // The defaults -777, -7.5 and -9.25 match no expected value in the table, so a getter that
        // fell back to its default cannot pass for one that converted.
        EXPECT_EQ(store.getIntegerForKey("k", -777), row.i.value_or(-777));
        EXPECT_EQ(store.getFloatForKey("k", -7.5f), row.f.value_or(-7.5f));
        EXPECT_EQ(store.getDoubleForKey("k", -9.25), row.d.value_or(-9.25));
        EXPECT_EQ(store.getStringForKey("k", "<def>"), row.s);
    }
}

TEST_F(SettingsStoreTest, ValueSetRightBeforeSigkillIsReadBack) {
    {
        // The inner scope destroys this store, which gives up the file before the callback's store
        // needs it. The old values let the later reads tell new data from old.
        SettingsStore before;
        ASSERT_TRUE(before.open(path_));
        ASSERT_TRUE(before.setIntegerForKey("Gold", 5));
        ASSERT_TRUE(before.setStringForKey("mCurRecStr", "old"));
    }
    ASSERT_TRUE(rbtest::writeThenKill(path_, [](SettingsStore& store) {
        bool ok = true;
        // The setter stands left of && so that it still runs after an earlier failure; with ok
        // first, one failure would skip the remaining writes.
        for (int k = 1; k <= 300; ++k) ok = store.setIntegerForKey("Gold", k) && ok;
        ok = store.setFloatForKey("mCheckTime", 0.25f) && ok;
        ok = store.setStringForKey("mCurRecStr", "12;34") && ok;
        ok = store.setBoolForKey("mFirstGame", false) && ok;
        // Zero tells the helper that each write reported success; 4 marks a setter that returned
        // false.
        return ok ? 0 : 4;
    }));

    SettingsStore after;
    ASSERT_TRUE(after.open(path_));
    // 300 is the last of the loop's writes. A lower number would mean that writes already reported
    // as stored were lost, and 5 would be the value of the earlier session.
    EXPECT_EQ(after.getIntegerForKey("Gold", -1), 300);
    EXPECT_EQ(after.getFloatForKey("mCheckTime", -1.0f), 0.25f);
    EXPECT_EQ(after.getStringForKey("mCurRecStr"), "12;34");
    EXPECT_EQ(after.getBoolForKey("mFirstGame", true), false);
    // What a killed writer leaves behind must be recovered in place and not be taken for damage.
    EXPECT_FALSE(exists(path_ + ".corrupt"));
}

TEST_F(SettingsStoreTest, UnusableFileIsSetAsideAndReplaced) {
    // The explicit length 16 keeps the zero byte after the text; without it the string would stop
    // at 15 characters. With the 4080 filler bytes the file is 4096 bytes long.
    std::string headerThenJunk("SQLite format 3\0", 16);
    headerThenJunk += std::string(4080, '\x5a');
    std::string garbage;
    // The bytes follow from k alone, so each run sees the same content: k = 0 gives 13, and k = 1
    // gives 7932 & 0xff = 252.
    for (int k = 0; k < 3000; ++k) garbage.push_back(static_cast<char>((k * 7919 + 13) & 0xff));

    struct Row {
        const char* name;
        std::string content;  // empty: a directory stands under the name
    };
    const Row rows[] = {
        {"garbage bytes", garbage},
        {"database header, garbage pages", headerThenJunk},
        {"a directory", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row's ".corrupt" is removed as well, since it would otherwise satisfy the
        // existence check of this row.
        ASSERT_EQ(std::system(("rm -rf '" + path_ + "' '" + path_ + ".corrupt'").c_str()), 0);
        if (row.content.empty()) {
            ASSERT_EQ(mkdir(path_.c_str(), 0755), 0);
        } else {
            writeFile(path_, row.content);
        }
        logLines_.clear();

        SettingsStore store;
        ASSERT_TRUE(store.open(path_));
        // Setting a file aside is reported once, however many problems the file has, and the line
        // must name the new location.
        ASSERT_EQ(logLines_.size(), 1u);
        EXPECT_NE(logLines_[0].find(".corrupt"), std::string::npos) << logLines_[0];
        ASSERT_TRUE(exists(path_ + ".corrupt"));
        if (!row.content.empty()) {
            // The old content has to survive byte for byte under the new name. The directory row
            // has no content to compare.
            EXPECT_EQ(readFile(path_ + ".corrupt"), row.content);
        }
        EXPECT_FALSE(store.hasKey("Gold"));
        EXPECT_TRUE(store.setIntegerForKey("Gold", 77));
        store.close();

        ASSERT_TRUE(store.open(path_));
        EXPECT_EQ(store.getIntegerForKey("Gold"), 77);
        EXPECT_EQ(logLines_.size(), 1u);  // the fresh store is fine
        store.close();
    }
}

TEST_F(SettingsStoreTest, OpensDefaultFileLazilyUnderWritablePath) {
    // A garbage default file is also set aside on that first use.
    writeFile(path_, std::string(2048, '\x01'));
    FileUtils::getInstance()->setWritablePath(dir_);
    SettingsStore store;
    EXPECT_FALSE(store.isOpen());
    // No open() was called: this read opens the default file. The garbage is moved away and the
    // new store is empty, so the default 9 comes back.
    EXPECT_EQ(store.getIntegerForKey("Gold", 9), 9);
    EXPECT_TRUE(store.isOpen());
    // dir_ has no trailing slash, so the store must join the directory and the file name with a
    // separator itself.
    EXPECT_EQ(store.getPath(), path_);
    EXPECT_TRUE(exists(path_ + ".corrupt"));
    EXPECT_TRUE(store.setIntegerForKey("Gold", 10));
    store.close();
    // This store opens itself on its first read too, which works because the other one was closed
    // just before.
    SettingsStore again;
    EXPECT_EQ(again.getIntegerForKey("Gold", 0), 10);
}

TEST_F(SettingsStoreTest, ValuesSetBeforeThereIsAWritablePathAreStoredLater) {
    // With an empty writable path there is no place for the default file, so a setter returns
    // false while the value stays readable from memory.
    FileUtils::getInstance()->setWritablePath("");
    SettingsStore store;
    EXPECT_FALSE(store.setIntegerForKey("Gold", 12));  // not durable yet
    EXPECT_EQ(store.getIntegerForKey("Gold", 0), 12);
    EXPECT_FALSE(store.isOpen());

    FileUtils::getInstance()->setWritablePath(dir_);
    // This write finds a usable path, opens the file and must carry the waiting "Gold" along.
    // Nothing sets "Gold" again, so the 12 read after reopening comes from that earlier call.
    EXPECT_TRUE(store.setBoolForKey("mFirstGame", false));
    store.close();
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(store.getIntegerForKey("Gold", 0), 12);
    EXPECT_FALSE(store.getBoolForKey("mFirstGame", true));
}

TEST_F(SettingsStoreTest, StoreInUseElsewhereIsNotSetAside) {
    SettingsStore first;
    ASSERT_TRUE(first.open(path_));
    ASSERT_TRUE(first.setIntegerForKey("Gold", 1));

    SettingsStore second;
    // A busy file looks unopenable but is healthy. Moving it away would pull it from under the
    // store that holds it, so open() just fails.
    EXPECT_FALSE(second.open(path_));
    EXPECT_FALSE(exists(path_ + ".corrupt"));
    EXPECT_FALSE(second.setIntegerForKey("Gold", 2));  // memory only
    // The failed second open must not disturb the holder, which goes on writing durably.
    EXPECT_TRUE(first.setIntegerForKey("Gold", 3));
    first.close();
    second.close();

    ASSERT_TRUE(second.open(path_));
    // The answer is 3 and not 2: the value that the second store held in memory while locked out
    // is dropped, not written over the newer one.
    EXPECT_EQ(second.getIntegerForKey("Gold"), 3);
}

TEST_F(SettingsStoreTest, KeysAndValuesWithSqlTextAreStoredVerbatim) {
    // Besides quotes and SQL statements the list holds a printf pattern, a parameter marker, the
    // empty key and UTF-8 bytes; all must be treated as plain text.
    const std::vector<std::string> keys = {
        "it's",
        "\"quoted\"",
        "x'); DROP TABLE settings; --",
        "'; DELETE FROM settings WHERE '1'='1",
        "mSongIsLike%d_Num",
        "?1",
        "",
        "key with spaces and \xC3\xA9",
    };
    SettingsStore store;
    ASSERT_TRUE(store.open(path_));
    // The value repeats the key and adds quote characters, so each entry has its own text and a
    // mixed-up pair would show.
    for (const std::string& key : keys) ASSERT_TRUE(store.setStringForKey(key, key + "'\";")) << key;
    store.close();

    ASSERT_TRUE(store.open(path_));
    const auto all = store.allValues();
    // An equal count shows that no key text ran as SQL, which would have dropped rows, and that no
    // two keys were merged.
    ASSERT_EQ(all.size(), keys.size());
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(store.getStringForKey(key, "<missing>"), key + "'\";");
    }
    EXPECT_TRUE(store.removeKey("x'); DROP TABLE settings; --"));
    EXPECT_FALSE(store.hasKey("x'); DROP TABLE settings; --"));
    EXPECT_TRUE(store.hasKey("it's"));
    store.close();
    ASSERT_TRUE(store.open(path_));
    // Exactly one row is gone, and it stays gone after reopening.
    EXPECT_EQ(store.allValues().size(), keys.size() - 1);
    EXPECT_FALSE(store.hasKey("x'); DROP TABLE settings; --"));
}

}  // namespace

namespace {

// A store of `count` keys ("k000".."k###", int values = index) folded into
// the database file alone.
void fillStore(const std::string& path, int count) {
    // gtest's ASSERT macros need a void function, and a failure here leaves only this helper, not
    // the test that called it.
    SettingsStore store;
    ASSERT_TRUE(store.open(path));
    for (int k = 0; k < count; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "k%03d", k);
        // Each value is sixty copies of one letter, cycling through the alphabet: k = 27 stores
        // sixty 'b' under "k027". The length makes 200 keys spread over many small pages, so
        // damage can hit some of them and miss others.
        ASSERT_TRUE(store.setStringForKey(key, std::string(60, static_cast<char>('a' + k % 26))));
    }
    // The damage is done to the database file itself, so the rows must have reached it and not
    // just the log beside it.
    ASSERT_TRUE(store.flush());
}

void overwrite(const std::string& path, long offset, const std::string& bytes) {
    // Mode "r+b" changes bytes in place; "wb" would empty the file first and lose the pages around
    // the damage.
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, offset, SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

TEST_F(SettingsStoreTest, DamagedStoreThatStillOpensIsSetAsideKeepingItsReadableRows) {
    struct Row {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture the fixture and get the path as
        // an argument.
        void (*damage)(const std::string& path);
        bool keepsRows;  // some rows are still readable
    };
    // With the 512-byte pages of a new store, offset 6144 is the start of page 13, and 1024 bytes
    // wipe pages 13 and 14 while the rest stays readable. The schema case starts at 100 to spare
    // SQLite's 100-byte file header, so the file still passes as a database. The foreign table is
    // a valid database whose columns do not fit.
    const Row rows[] = {
        {"a damaged table page",
         [](const std::string& path) { overwrite(path, 6 * 1024, std::string(1024, '\x5a')); }, true},
        {"a damaged schema page",
         [](const std::string& path) { overwrite(path, 100, std::string(900, '\x33')); }, false},
        {"a foreign settings table",
         [](const std::string& path) {
             ASSERT_EQ(std::remove(path.c_str()), 0);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(
                 sqlite3_exec(db, "CREATE TABLE settings(name TEXT, data BLOB);", nullptr, nullptr, nullptr),
                 SQLITE_OK);
             sqlite3_close(db);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The pattern stands outside the quotes so that the shell expands it; it covers the
        // database, its side files and the ".corrupt" of the previous row.
        ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'/settings.db*").c_str()), 0);
        fillStore(path_, 200);
        row.damage(path_);
        logLines_.clear();

        SettingsStore store;
        ASSERT_TRUE(store.open(path_));
        ASSERT_EQ(logLines_.size(), 1u);
        EXPECT_NE(logLines_[0].find(".corrupt"), std::string::npos) << logLines_[0];
        EXPECT_TRUE(exists(path_ + ".corrupt"));
        // Counted before "Gold" is added, so that the reopened store can be checked for exactly
        // one more.
        const size_t kept = store.allValues().size();
        if (row.keepsRows) {
            // Rows on both sides of the damaged page are read.
            EXPECT_GT(kept, 100u);
            // Some rows must be missing; all 200 would mean that the overwritten pages held no
            // table data.
            EXPECT_LT(kept, 200u);
            EXPECT_TRUE(store.hasKey("k000"));
            EXPECT_TRUE(store.hasKey("k199"));
        }
        EXPECT_TRUE(store.setIntegerForKey("Gold", 77));
        store.close();

        SettingsStore again;
        ASSERT_TRUE(again.open(path_));
        EXPECT_EQ(again.getIntegerForKey("Gold"), 77);
        // The rescued rows must be in the new file and not just in the memory of the session that
        // rescued them.
        EXPECT_EQ(again.allValues().size(), kept + 1);
        EXPECT_EQ(logLines_.size(), 1u);  // the fresh store is sound
    }
}

TEST_F(SettingsStoreTest, FlushLeavesTheDatabaseFileCompleteOnItsOwn) {
    SettingsStore store;
    ASSERT_TRUE(store.open(path_));
    ASSERT_TRUE(store.setIntegerForKey("Gold", 41));
    ASSERT_TRUE(store.setStringForKey("mCurRecStr", "1;2"));
    ASSERT_TRUE(store.flush());
    ASSERT_TRUE(store.setIntegerForKey("Gold", 42));  // the store goes on saving after a flush
    ASSERT_TRUE(store.flush());

    // The database file alone, without its log, holds every value.
    const std::string copy = dir_ + "/copy.db";
    // Copies the database file while the store is still open. The copy has its own path, so
    // opening it does not meet the lock on the original.
    writeFile(copy, readFile(path_));
    SettingsStore fromFile;
    ASSERT_TRUE(fromFile.open(copy));
    EXPECT_EQ(fromFile.getIntegerForKey("Gold"), 42);
    EXPECT_EQ(fromFile.getStringForKey("mCurRecStr"), "1;2");
}

TEST_F(SettingsStoreTest, WriteProtectedStoreIsReadAndNewValuesStayInMemory) {
    fillStore(path_, 3);
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(path_));
        ASSERT_TRUE(store.setIntegerForKey("Gold", 5));
        ASSERT_TRUE(store.flush());
    }
    // Kept to prove at the end that not one byte changed.
    const std::string before = readFile(path_);
    ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
    // The directory is protected too, since creating SQLite's side files or renaming the database
    // needs write access there. Mode 0555 also lets another user in, which mkdtemp's owner-only
    // mode would not.
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    // Empties the stdio buffers so that the child does not start with a copy of pending output.
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // A gtest failure in the child would not reach the parent, so each check has its own exit code
    // and 0 means that all passed. _exit skips the exit handlers and stream flushing inherited
    // from the test process.
    if (child == 0) {
        // Root writes to protected files anyway; the check runs as nobody.
        if (getuid() == 0 && setuid(65534) != 0) _exit(2);
        int lines = 0;
        engine::setLogSink([&lines](const std::string&) { ++lines; });
        SettingsStore store;
        if (store.open(path_)) _exit(3);                        // not writable: memory only
        if (store.getIntegerForKey("Gold", -1) != 5) _exit(4);  // but read
        if (!store.hasKey("k002")) _exit(5);
        if (store.setIntegerForKey("Gold", 6)) _exit(6);        // not durable
        if (store.getIntegerForKey("Gold", -1) != 6) _exit(7);  // kept in memory
        if (lines != 1) _exit(8);                               // one warning
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Access is restored before the remaining assertions, because a failing one returns at once
    // and TearDown could then not delete the directory.
    chmod(dir_.c_str(), 0755);
    chmod(path_.c_str(), 0644);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(path_), before);
    EXPECT_FALSE(exists(path_ + ".corrupt"));
}

namespace {

// Asks over a read-only connection, so the question cannot alter the file. Any failure gives -1.
// Finalizing a null statement does nothing, and the handle is closed even if the open failed.
int pageSizeOf(const std::string& path) {
    sqlite3* db = nullptr;
    int size = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size;", -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW) {
            size = sqlite3_column_int(query, 0);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return size;
}

}  // namespace

TEST_F(SettingsStoreTest, NewStoreTakesSmallPagesAnExistingOneKeepsItsOwn) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(path_));
        ASSERT_TRUE(store.setStringForKey("mCurRecStr", std::string(3000, 'r')));  // spills over pages
        ASSERT_TRUE(store.flush());
    }
    // The page size is read from the file after the store is gone; 3000 characters need several
    // pages of 512 bytes.
    EXPECT_EQ(pageSizeOf(path_), 512);

    const std::string older = dir_ + "/older.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(older.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA page_size=1024; CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL,"
                               " type INTEGER NOT NULL, value) WITHOUT ROWID;"
                               "INSERT INTO settings VALUES('Gold', 1, 9);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(older));
        EXPECT_EQ(store.getIntegerForKey("Gold"), 9);
        ASSERT_TRUE(store.setIntegerForKey("Gold", 10));
        ASSERT_TRUE(store.flush());
    }
    // Writing and flushing through the store must not rebuild the file with its own 512-byte
    // pages.
    EXPECT_EQ(pageSizeOf(older), 1024);

    SettingsStore store;
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(store.getStringForKey("mCurRecStr"), std::string(3000, 'r'));
    // Opens a second file on a store that still has the first one open: it must switch over
    // without an explicit close().
    ASSERT_TRUE(store.open(older));
    EXPECT_EQ(store.getIntegerForKey("Gold"), 10);
    // No warning in the whole test, so neither page size was taken for damage.
    EXPECT_TRUE(logLines_.empty());
}

// The key/value settings store: typed values (bool, int, float, double,
// string) in one SQLite file, by default "settings.db" in the writable
// directory, opened on first use.
//
// Every value keeps the type it was written with. A getter asked for another
// type converts (numbers and bools into each other, strings parsed when they
// hold a number), and returns its default for an absent key or a string that
// does not convert.
//
// A setter returns once the value is committed to the write-ahead log (written
// through a memory mapping of the log, see MappedWalVfs): it survives the
// process being killed; a power cut may lose the last writes but
// never leaves a corrupt store. flush() (called when the app goes to the
// background and at exit) folds the log into the database file, so the file
// alone is complete. Gets are served from an in-memory copy.
//
// Damage: the file is checked when it is opened. A file that is not a
// database, fails the check, holds a foreign "settings" table, or reports
// corruption on a later statement is renamed aside with the suffix
// ".corrupt"; every row that could still be read (at a later statement: every
// value in memory) is written to a fresh store in its place, and saving goes on.
//
// A file that can be read but not written (a read-only file or folder) is
// read, and values set meanwhile live in memory only, with one warning.
// Should no file be usable at all (no writable directory yet, or a store
// locked by another process), values live in memory only: setters return
// false, and the values set meanwhile are written once a later lazy open
// succeeds.
//
// All members are safe to call from any thread (one mutex guards the store).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
public:
    // A typed value; only the member of its type is meaningful. The type codes
    // are stored in the file and never change.
    struct Value {
        enum Type { kBool = 0, kInt = 1, kFloat = 2, kDouble = 3, kString = 4 };
        Type type = kInt;
        bool b = false;
        int i = 0;
        float f = 0.0f;
        double d = 0.0;
        std::string s;
    };

    static constexpr const char* kDefaultFileName = "settings.db";

    // The process-wide store; it opens the default file on first use.
    static SettingsStore* getInstance();

    // A separate store (tests); it too opens the default file on first use
    // unless open() is called first.
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Closes the current file and opens the given one (created when missing).
    // False when no usable file could be made at that path; the store then
    // keeps values in memory only.
    bool open(const std::string& path);
    // Closes the file and forgets the in-memory values; the next use opens the
    // default file again.
    void close();
    bool isOpen() const;
    // The file in use, empty when none.
    std::string getPath() const;
    // Folds the write-ahead log into the database file. False when no file is
    // open or the log could not be folded (it is then kept and still read).
    bool flush();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());

    // True when the value is durably stored (see above).
    bool setBoolForKey(const std::string& key, bool value);
    bool setIntegerForKey(const std::string& key, int value);
    bool setFloatForKey(const std::string& key, float value);
    bool setDoubleForKey(const std::string& key, double value);
    bool setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    // True when the key is gone from the file (also when it was never there).
    bool removeKey(const std::string& key);

    // Every value with its type, sorted by key (the host's driver).
    std::vector<std::pair<std::string, Value>> allValues();
    // False (and *out untouched) when the key is absent.
    bool getValue(const std::string& key, Value* out);

private:
    struct Entry {
        Value value;
        bool saved = false;  // false while the value is in memory only
    };

    bool ensureOpenLocked();
    bool openLocked(const std::string& path);
    // One attempt at opening the file: configures it, checks it, creates the
    // table and loads every row. Returns the SQLite result code of the
    // failing step (SQLITE_CORRUPT when the check finds damage).
    int tryOpenLocked(const std::string& path);
    // Reads what a file that cannot be written still holds into the cache.
    bool readOnlyLocked(const std::string& path);
    // Sets the damaged file at `path` aside, opens a fresh store there and
    // writes `rows` (plus the unsaved values in memory) to it.
    bool replaceDamagedLocked(const std::string& path, std::unordered_map<std::string, Value> rows,
                              const char* what);
    void closeDbLocked();
    bool setLocked(const std::string& key, const Value& value);
    bool writeLocked(const std::string& key, const Value& value);
    // Runs a prepared write; on damage found by it, replaces the file with a
    // fresh store holding every value in memory and runs the write again.
    bool runWriteLocked(sqlite3_stmt** statement, const char* action, const std::string& key);
    const Value* findLocked(const std::string& key) const;

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    std::string path_;
    bool failed_ = false;            // the last open failed: memory only until open()/close()
    bool loggedMemoryOnly_ = false;  // the memory-only notice is logged once
    bool replacing_ = false;         // a damaged file is being replaced
    std::unordered_map<std::string, Entry> cache_;
};

}  // namespace engine

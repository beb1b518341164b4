#include "engine/storage/SettingsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/MappedWalVfs.h"

namespace engine {
namespace {

using Value = SettingsStore::Value;

// Durable against a killed process with one commit per set: a committed
// transaction sits in the write-ahead log (in the OS page cache) before the
// setter returns. synchronous=NORMAL skips the fsync per commit, so a power
// cut may drop the last commits, but WAL never leaves the file inconsistent.
// Exclusive locking keeps the WAL index in process memory (no -shm file) and
// takes the file lock once. A commit writes the one page it changes to the
// log, so a new store gets the smallest page SQLite allows (a store made
// earlier keeps the page size it was made with); memory mapping keeps reads
// cheap.
const char* const kSetupPragmas =
    "PRAGMA page_size=512;"
    "PRAGMA locking_mode=EXCLUSIVE;";
const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;";
const char* const kUpsert = "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3);";
const char* const kDelete = "DELETE FROM settings WHERE key = ?1;";
const char* const kSelectAll = "SELECT key, type, value FROM settings;";
const sqlite3_int64 kMmapBytes = 4 * 1024 * 1024;

bool pathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether this process may write the file and create files beside it.
bool isWritable(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::access(path.c_str(), W_OK) == 0 && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// Failures that mean the file is damaged or is no store at all (a directory
// standing under its name counts too): it is set aside.
bool isDamage(int rc, const std::string& path) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return true;
        case SQLITE_CANTOPEN:
            return pathExists(path) && !isRegularFile(path);
        default:
            return false;
    }
}

// Failures that mean the file (or its folder) may be read but not written.
bool isReadOnly(int rc, const std::string& path) {
    switch (rc & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return true;
        case SQLITE_CANTOPEN:
            return isRegularFile(path);
        default:
            return false;
    }
}

// SQLITE_CORRUPT unless the quick integrity check answers "ok".
int quickCheck(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1);", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const unsigned char* answer = sqlite3_column_text(check, 0);
            rc = answer != nullptr && std::strcmp(reinterpret_cast<const char*>(answer), "ok") == 0
                     ? SQLITE_OK
                     : SQLITE_CORRUPT;
        }
    }
    sqlite3_finalize(check);
    return rc;
}

// SQLITE_CORRUPT when a "settings" table exists with columns other than the
// store's own (key, type, value).
int checkTableShape(sqlite3* db) {
    sqlite3_stmt* info = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(settings);", -1, &info, nullptr);
    if (rc != SQLITE_OK) return rc;
    static const char* const kColumns[] = {"key", "type", "value"};
    int count = 0;
    bool same = true;
    while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(info, 1);
        if (count >= 3 || name == nullptr ||
            std::strcmp(reinterpret_cast<const char*>(name), kColumns[count]) != 0) {
            same = false;
        }
        ++count;
    }
    sqlite3_finalize(info);
    if (rc != SQLITE_DONE) return rc;
    return count == 0 || (same && count == 3) ? SQLITE_OK : SQLITE_CORRUPT;
}

std::string trim(const std::string& text) {
    const char* ws = " \t\r\n\f\v";
    const size_t begin = text.find_first_not_of(ws);
    if (begin == std::string::npos) return std::string();
    const size_t end = text.find_last_not_of(ws);
    return text.substr(begin, end - begin + 1);
}

bool parseInteger(const std::string& text, long long* out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || end != t.c_str() + t.size()) return false;
    *out = v;
    return true;
}

bool parseReal(const std::string& text, double* out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) return false;
    *out = v;
    return true;
}

bool equalsIgnoreCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t k = 0; k < n; ++k) {
        const char c = a[k] >= 'A' && a[k] <= 'Z' ? static_cast<char>(a[k] - 'A' + 'a') : a[k];
        if (c != b[k]) return false;
    }
    return true;
}

// A real as an int: truncated toward zero, clamped to the int range; false for NaN.
bool realToInt(double d, int* out) {
    if (std::isnan(d)) return false;
    if (d >= static_cast<double>(INT_MAX)) {
        *out = INT_MAX;
    } else if (d <= static_cast<double>(INT_MIN)) {
        *out = INT_MIN;
    } else {
        *out = static_cast<int>(d);
    }
    return true;
}

float realToFloat(double d) {
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) {
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(d);
}

int clampToInt(long long v) {
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

// The value as a real number, when it is (or spells) one.
bool asReal(const Value& v, double* out) {
    switch (v.type) {
        case Value::kBool:
            *out = v.b ? 1.0 : 0.0;
            return true;
        case Value::kInt:
            *out = v.i;
            return true;
        case Value::kFloat:
            *out = v.f;
            return true;
        case Value::kDouble:
            *out = v.d;
            return true;
        case Value::kString:
            return parseReal(v.s, out);
    }
    return false;
}

// Shortest decimal text that reads back as the same number.
template <typename T>
std::string realToString(T value, int minDigits, int maxDigits) {
    char buffer[64];
    for (int digits = minDigits; digits <= maxDigits; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (static_cast<T>(std::strtod(buffer, nullptr)) == value) break;
    }
    return buffer;
}

// A value of the given type holding `value` in its member.
template <typename T>
Value makeValue(Value::Type type, T Value::*member, T value) {
    Value v;
    v.type = type;
    v.*member = std::move(value);
    return v;
}

// The text of a result column (embedded NULs kept; empty for NULL).
std::string columnText(sqlite3_stmt* statement, int column) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return std::string(text != nullptr ? text : "",
                       static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// Runs a prepared statement that returns no rows and readies it for the next
// use; answers SQLite's result code.
int stepOnce(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc;
}

// One row of the table as a value; false for a row to skip.
bool decodeRow(sqlite3_stmt* select, Value* out) {
    const int columnType = sqlite3_column_type(select, 2);
    Value& v = *out;
    switch (sqlite3_column_int(select, 1)) {
        case Value::kBool:
            v.type = Value::kBool;
            v.b = sqlite3_column_int64(select, 2) != 0;
            return true;
        case Value::kInt:
            v.type = Value::kInt;
            v.i = clampToInt(sqlite3_column_int64(select, 2));
            return true;
        case Value::kFloat:
            // SQLite keeps a NaN as NULL.
            v.type = Value::kFloat;
            v.f = columnType == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                            : realToFloat(sqlite3_column_double(select, 2));
            return true;
        case Value::kDouble:
            v.type = Value::kDouble;
            v.d = columnType == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                            : sqlite3_column_double(select, 2);
            return true;
        case Value::kString:
            v.type = Value::kString;
            v.s = columnText(select, 2);
            return true;
        default:
            // A row this code did not write: take the column's own type.
            if (columnType == SQLITE_INTEGER) {
                v.type = Value::kInt;
                v.i = clampToInt(sqlite3_column_int64(select, 2));
            } else if (columnType == SQLITE_FLOAT) {
                v.type = Value::kDouble;
                v.d = sqlite3_column_double(select, 2);
            } else if (columnType == SQLITE_NULL) {
                return false;
            } else {
                v.type = Value::kString;
                v.s = columnText(select, 2);
            }
            return true;
    }
}

// Reads rows with `sql` into `rows` (first reading of a key wins) until the
// end or the first failure; answers the result code of the last step.
int readRows(sqlite3* db, const char* sql, std::unordered_map<std::string, Value>* rows) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        Value v;
        if (decodeRow(select, &v)) rows->emplace(columnText(select, 0), std::move(v));
    }
    sqlite3_finalize(select);
    return rc;
}

// A file name as an SQLite URI path (the characters a URI gives meaning to
// are escaped).
std::string uriPath(const std::string& path) {
    std::string out = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// Every row of a damaged or read-only file that can still be read: the table
// is walked from both ends, so rows past a damaged page are found too. A log
// that cannot be read is skipped (the database file alone is then read).
std::unordered_map<std::string, Value> readableRows(const std::string& path) {
    std::unordered_map<std::string, Value> rows;
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        const std::string name = attempt == 0 ? path : uriPath(path) + "?immutable=1";
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (attempt == 0 ? 0 : SQLITE_OPEN_URI);
        if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK) {
            sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE;", nullptr, nullptr, nullptr);
            const int forward = readRows(db, "SELECT key, type, value FROM settings ORDER BY key;", &rows);
            if (forward != SQLITE_DONE) {
                readRows(db, "SELECT key, type, value FROM settings ORDER BY key DESC;", &rows);
            }
            sqlite3_close(db);
            if (forward == SQLITE_DONE) break;
        } else {
            sqlite3_close(db);
        }
    }
    return rows;
}

}  // namespace

SettingsStore* SettingsStore::getInstance() {
    static SettingsStore* instance = new SettingsStore();
    return instance;
}

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() {
    std::lock_guard<std::mutex> lock(mutex_);
    closeDbLocked();
}

bool SettingsStore::open(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    closeDbLocked();
    cache_.clear();
    failed_ = false;
    if (path.empty()) {
        log("SettingsStore: empty path; values are kept in memory only");
        failed_ = true;
        return false;
    }
    failed_ = !openLocked(path);
    return !failed_;
}

void SettingsStore::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closeDbLocked();
    cache_.clear();
    failed_ = false;
    loggedMemoryOnly_ = false;
}

bool SettingsStore::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return db_ != nullptr;
}

std::string SettingsStore::getPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return db_ != nullptr ? path_ : std::string();
}

bool SettingsStore::ensureOpenLocked() {
    if (db_ != nullptr) return true;
    if (failed_) return false;
    const std::string dir = FileUtils::getInstance()->getWritablePath();
    if (dir.empty()) {
        // Tried again on the next use: the writable directory may be set later.
        if (!loggedMemoryOnly_) {
            log("SettingsStore: no writable directory yet; values are kept in memory until there is one");
            loggedMemoryOnly_ = true;
        }
        return false;
    }
    failed_ = !openLocked(dir + kDefaultFileName);
    return !failed_;
}

bool SettingsStore::openLocked(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        FileUtils::getInstance()->createDirectory(path.substr(0, slash));
    }

    const int rc = tryOpenLocked(path);
    if (rc != SQLITE_OK && pathExists(path)) {
        // A file that refuses writes although this process may write it has
        // a damaged header (a write version SQLite does not know); one on
        // which the store's own fixed statements fail (a schema format it does
        // not know, say) is no usable store either.
        if (isDamage(rc, path) || (isReadOnly(rc, path) && isWritable(path)) || (rc & 0xff) == SQLITE_ERROR) {
            return replaceDamagedLocked(
                path, isRegularFile(path) ? readableRows(path) : std::unordered_map<std::string, Value>(),
                sqlite3_errstr(rc));
        }
        if (isReadOnly(rc, path)) return readOnlyLocked(path);
    }
    if (rc != SQLITE_OK) {
        log("SettingsStore: cannot open %s (%s); values are kept in memory only", path.c_str(),
            sqlite3_errstr(rc));
        return false;
    }

    // Values set while there was no file are written now; they are newer than
    // what the file held.
    for (auto& entry : cache_) {
        if (!entry.second.saved) entry.second.saved = writeLocked(entry.first, entry.second.value);
    }
    return db_ != nullptr;
}

bool SettingsStore::readOnlyLocked(const std::string& path) {
    for (auto& row : readableRows(path)) {
        auto it = cache_.find(row.first);
        if (it == cache_.end() || it->second.saved) {
            Entry entry;
            entry.value = std::move(row.second);
            entry.saved = true;  // it is in the file, which stays as it is
            cache_[row.first] = std::move(entry);
        }
    }
    log("SettingsStore: %s cannot be written; its values were read and new values are kept in memory only",
        path.c_str());
    return false;
}

bool SettingsStore::replaceDamagedLocked(const std::string& path, std::unordered_map<std::string, Value> rows,
                                         const char* what) {
    closeDbLocked();
    // Nothing in memory is in a good file any more; the readable rows fill in
    // keys that memory does not hold.
    for (auto& entry : cache_) entry.second.saved = false;
    for (auto& row : rows) {
        if (cache_.count(row.first) == 0) {
            Entry entry;
            entry.value = std::move(row.second);
            cache_[row.first] = std::move(entry);
        }
    }

    const std::string aside = path + ".corrupt";
    std::remove((aside + "-wal").c_str());
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        log("SettingsStore: %s is damaged (%s) and cannot be set aside; values are kept in memory only",
            path.c_str(), what);
        return false;
    }
    // A log left beside the bad file belongs to it, not to the fresh store.
    std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    const int rc = tryOpenLocked(path);
    if (rc != SQLITE_OK) {
        log("SettingsStore: %s is damaged (%s); moved it to %s, but no fresh store could be made (%s); "
            "values "
            "are kept in memory only",
            path.c_str(), what, aside.c_str(), sqlite3_errstr(rc));
        return false;
    }
    size_t kept = 0;
    replacing_ = true;
    for (auto& entry : cache_) {
        entry.second.saved = writeLocked(entry.first, entry.second.value);
        if (entry.second.saved) ++kept;
    }
    replacing_ = false;
    log("SettingsStore: %s was damaged (%s); moved it to %s and kept %zu values in a fresh store",
        path.c_str(), what, aside.c_str(), kept);
    return db_ != nullptr;
}

int SettingsStore::tryOpenLocked(const std::string& path) {
    sqlite3* db = nullptr;
    // The log is written through a memory mapping: one copy a commit instead
    // of two writes to the file, with the same bytes and the same durability.
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        MappedWalVfs::name());
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    std::unordered_map<std::string, Value> loaded;

    const auto fail = [&](int code) {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_close(db);
        return code;
    };
    if (rc != SQLITE_OK) return fail(db != nullptr ? sqlite3_extended_errcode(db) : rc);
    // A write-protected file opens for reading only; so does a file whose
    // header is damaged (a write version SQLite does not know), which counts
    // as damage when the file and its folder are writable.
    if (sqlite3_db_readonly(db, "main") == 1) {
        return fail(isWritable(path) ? SQLITE_CORRUPT : SQLITE_READONLY);
    }
    sqlite3_extended_result_codes(db, 1);
    // Rides out a previous run of the game that is still letting go of the file.
    sqlite3_busy_timeout(db, 500);

    rc = sqlite3_exec(db, kSetupPragmas, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

    // journal_mode answers with the mode in force; anything but WAL (a file
    // system without shared memory, say) falls back to a synced rollback
    // journal, which is durable too, only slower.
    sqlite3_stmt* journal = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL;", -1, &journal, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(journal);
    const unsigned char* mode = rc == SQLITE_ROW ? sqlite3_column_text(journal, 0) : nullptr;
    const bool wal = mode != nullptr && std::strcmp(reinterpret_cast<const char*>(mode), "wal") == 0;
    sqlite3_finalize(journal);
    if (rc != SQLITE_ROW) return fail(rc == SQLITE_DONE ? SQLITE_ERROR : rc);

    char pragmas[128];
    std::snprintf(pragmas, sizeof pragmas, "PRAGMA synchronous=%s; PRAGMA mmap_size=%lld;",
                  wal ? "NORMAL" : "FULL", static_cast<long long>(kMmapBytes));
    rc = sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    // The file is small, so checking every page is cheap; a foreign table
    // under the store's name counts as damage too.
    if ((rc = quickCheck(db)) != SQLITE_OK) return fail(rc);
    if ((rc = checkTableShape(db)) != SQLITE_OK) return fail(rc);
    rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

    if ((rc = sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr)) != SQLITE_OK) return fail(rc);
    if ((rc = sqlite3_prepare_v2(db, kDelete, -1, &remove, nullptr)) != SQLITE_OK) return fail(rc);
    if ((rc = readRows(db, kSelectAll, &loaded)) != SQLITE_DONE) return fail(rc);

    db_ = db;
    upsert_ = upsert;
    delete_ = remove;
    path_ = path;
    // Unsaved values in memory are newer than the file's.
    for (auto& row : loaded) {
        auto it = cache_.find(row.first);
        if (it == cache_.end() || it->second.saved) {
            Entry entry;
            entry.value = std::move(row.second);
            entry.saved = true;
            cache_[row.first] = std::move(entry);
        }
    }
    return SQLITE_OK;
}

bool SettingsStore::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (db_ == nullptr) return false;
    const int rc = sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        log("SettingsStore: cannot fold the log into %s: %s", path_.c_str(), sqlite3_errstr(rc));
        return false;
    }
    return true;
}

void SettingsStore::closeDbLocked() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    upsert_ = nullptr;
    delete_ = nullptr;
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
    path_.clear();
}

bool SettingsStore::writeLocked(const std::string& key, const Value& value) {
    if (db_ == nullptr) return false;
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, value.type);
    switch (value.type) {
        case Value::kBool:
            sqlite3_bind_int(upsert_, 3, value.b ? 1 : 0);
            break;
        case Value::kInt:
            sqlite3_bind_int(upsert_, 3, value.i);
            break;
        case Value::kFloat:
            sqlite3_bind_double(upsert_, 3, value.f);
            break;
        case Value::kDouble:
            sqlite3_bind_double(upsert_, 3, value.d);
            break;
        case Value::kString:
            sqlite3_bind_text(upsert_, 3, value.s.data(), static_cast<int>(value.s.size()), SQLITE_STATIC);
            break;
    }
    return runWriteLocked(&upsert_, "store", key);
}

bool SettingsStore::runWriteLocked(sqlite3_stmt** statement, const char* action, const std::string& key) {
    const int rc = stepOnce(*statement);
    if (rc == SQLITE_DONE) return true;
    if ((isDamage(rc, path_) || (isReadOnly(rc, path_) && isWritable(path_))) && !replacing_) {
        // Memory holds every value (the one being written included), so the
        // fresh store gets them all.
        const std::string path = path_;
        replaceDamagedLocked(path, {}, sqlite3_errstr(rc));
        const auto it = cache_.find(key);
        return db_ != nullptr && (it == cache_.end() || it->second.saved);
    }
    if (isReadOnly(rc, path_)) {
        log("SettingsStore: %s cannot be written (%s); new values are kept in memory only", path_.c_str(),
            sqlite3_errstr(rc));
        closeDbLocked();
        failed_ = true;
        return false;
    }
    log("SettingsStore: cannot %s \"%s\": %s", action, key.c_str(), sqlite3_errstr(rc));
    return false;
}

bool SettingsStore::setLocked(const std::string& key, const Value& value) {
    if (key.size() > static_cast<size_t>(INT_MAX) ||
        (value.type == Value::kString && value.s.size() > static_cast<size_t>(INT_MAX))) {
        log("SettingsStore: value for a key of %zu bytes is too large to store", key.size());
        return false;
    }
    ensureOpenLocked();
    Entry& entry = cache_[key];
    entry.value = value;
    entry.saved = writeLocked(key, value);
    return entry.saved;
}

const Value* SettingsStore::findLocked(const std::string& key) const {
    const auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : &it->second.value;
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpenLocked();
    const Value* v = findLocked(key);
    if (v == nullptr) return defaultValue;
    if (v->type == Value::kBool) return v->b;
    if (v->type == Value::kString) {
        if (equalsIgnoreCase(trim(v->s), "true")) return true;
        if (equalsIgnoreCase(trim(v->s), "false")) return false;
    }
    double d = 0.0;
    if (!asReal(*v, &d) || std::isnan(d)) return defaultValue;
    return d != 0.0;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpenLocked();
    const Value* v = findLocked(key);
    if (v == nullptr) return defaultValue;
    if (v->type == Value::kInt) return v->i;
    if (v->type == Value::kString) {
        long long n = 0;
        if (parseInteger(v->s, &n)) return clampToInt(n);
    }
    double d = 0.0;
    int out = defaultValue;
    if (!asReal(*v, &d) || !realToInt(d, &out)) return defaultValue;
    return out;
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpenLocked();
    const Value* v = findLocked(key);
    if (v == nullptr) return defaultValue;
    if (v->type == Value::kFloat) return v->f;
    double d = 0.0;
    return asReal(*v, &d) ? realToFloat(d) : defaultValue;
}

double SettingsStore::getDoubleForKey(const std::string& key, double defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpenLocked();
    const Value* v = findLocked(key);
    if (v == nullptr) return defaultValue;
    double d = 0.0;
    return asReal(*v, &d) ? d : defaultValue;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpenLocked();
    const Value* v = findLocked(key);
    if (v == nullptr) return defaultValue;
    switch (v->type) {
        case Value::kBool:
            return v->b ? "true" : "false";
        case Value::kInt:
            return std::to_string(v->i);
        case Value::kFloat:
            return realToString(v->f, 6, 9);
        case Value::kDouble:
            return realToString(v->d, 15, 17);
        case Value::kString:
            return v->s;
    }
    return defaultValue;
}

bool SettingsStore::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    return setLocked(key, makeValue(Value::kBool, &Value::b, value));
}

bool SettingsStore::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    return setLocked(key, makeValue(Value::kInt, &Value::i, value));
}

bool SettingsStore::setFloatForKey(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(mutex_);
    return setLocked(key, makeValue(Value::kFloat, &Value::f, value));
}

bool SettingsStore::setDoubleForKey(const std::string& key, double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    return setLocked(key, makeValue(Value::kDouble, &Value::d, value));
}

bool SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    return setLocked(key, makeValue(Value::kString, &Value::s, value));
}

bool SettingsStore::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpenLocked();
    return cache_.count(key) != 0;
}

bool SettingsStore::removeKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpenLocked();
    cache_.erase(key);
    if (db_ == nullptr) return false;
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return runWriteLocked(&delete_, "remove", key);
}

std::vector<std::pair<std::string, Value>> SettingsStore::allValues() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpenLocked();
    std::vector<std::pair<std::string, Value>> out;
    out.reserve(cache_.size());
    for (const auto& entry : cache_) out.emplace_back(entry.first, entry.second.value);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

bool SettingsStore::getValue(const std::string& key, Value* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpenLocked();
    const Value* v = findLocked(key);
    if (v == nullptr) return false;
    if (out != nullptr) *out = *v;
    return true;
}

}  // namespace engine

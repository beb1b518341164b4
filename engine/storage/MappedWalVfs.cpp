#include "engine/storage/MappedWalVfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_walMethods;
std::atomic<int64_t> g_mapped{0};
std::atomic<int64_t> g_passed{0};

// A log file: the default VFS's file, placed right after this header in the
// memory SQLite allocates, and a shared mapping of its first kWindowBytes.
struct WalFile {
    sqlite3_file base;
    sqlite3_file* real;
    char* map;               // nullptr when the log could not be mapped
    int fd;                  // the mapping's descriptor, for reserving blocks; -1 without a mapping
    sqlite3_int64 reserved;  // bytes from the start known to be backed by blocks of the file
};

static_assert(sizeof(WalFile) % 8 == 0, "the default VFS's file follows, 8-byte aligned");

WalFile* walFile(sqlite3_file* file) {
    return reinterpret_cast<WalFile*>(file);
}

sqlite3_int64 fileSize(WalFile* f) {
    sqlite3_int64 size = 0;
    return f->real->pMethods->xFileSize(f->real, &size) == SQLITE_OK ? size : 0;
}

// Reserves the blocks of the log up to `end`, rounded up to whole growth
// chunks (and growing the file to there), so a write through the mapping
// never meets a hole on a full disk. On failure nothing more is reserved and
// the write is left to the default VFS, which reports the error.
void reserve(WalFile* f, sqlite3_int64 end) {
    const sqlite3_int64 chunk = MappedWalVfs::kGrowthBytes;
    const sqlite3_int64 target =
        std::min<sqlite3_int64>((end + chunk - 1) / chunk * chunk, MappedWalVfs::kWindowBytes);
    if (::posix_fallocate(f->fd, static_cast<off_t>(f->reserved), static_cast<off_t>(target - f->reserved)) ==
        0) {
        f->reserved = target;
    }
}

int walClose(sqlite3_file* file) {
    WalFile* f = walFile(file);
    if (f->map != nullptr) ::munmap(f->map, static_cast<size_t>(MappedWalVfs::kWindowBytes));
    if (f->fd >= 0) ::close(f->fd);
    f->map = nullptr;
    f->fd = -1;
    return f->real->pMethods->xClose(f->real);
}

int walRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    // The mapping and the file share the page cache, so the file reads what
    // the mapping wrote.
    WalFile* f = walFile(file);
    return f->real->pMethods->xRead(f->real, buffer, amount, offset);
}

int walWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    WalFile* f = walFile(file);
    const sqlite3_int64 end = offset + amount;
    if (f->map != nullptr && offset >= 0 && end <= MappedWalVfs::kWindowBytes) {
        if (end > f->reserved) reserve(f, end);
        if (end <= f->reserved) {
            std::memcpy(f->map + offset, data, static_cast<size_t>(amount));
            g_mapped.fetch_add(1, std::memory_order_relaxed);
            return SQLITE_OK;
        }
    }
    g_passed.fetch_add(1, std::memory_order_relaxed);
    return f->real->pMethods->xWrite(f->real, data, amount, offset);
}

int walTruncate(sqlite3_file* file, sqlite3_int64 size) {
    WalFile* f = walFile(file);
    const int rc = f->real->pMethods->xTruncate(f->real, size);
    // Whatever the outcome, nothing past the new end is known to be backed
    // by blocks any more.
    f->reserved = std::max<sqlite3_int64>(0, std::min(f->reserved, std::min(size, fileSize(f))));
    return rc;
}

int walSync(sqlite3_file* file, int flags) {
    WalFile* f = walFile(file);
#ifndef __linux__
    // Linux writes back pages dirtied through a mapping with the file's own
    // sync; elsewhere the mapping is synced on its own first.
    if (f->map != nullptr && f->reserved > 0 &&
        ::msync(f->map, static_cast<size_t>(f->reserved), MS_SYNC) != 0) {
        return SQLITE_IOERR_FSYNC;
    }
#endif
    return f->real->pMethods->xSync(f->real, flags);
}

int walFileSize(sqlite3_file* file, sqlite3_int64* size) {
    WalFile* f = walFile(file);
    return f->real->pMethods->xFileSize(f->real, size);
}

int walLock(sqlite3_file* file, int level) {
    WalFile* f = walFile(file);
    return f->real->pMethods->xLock(f->real, level);
}

int walUnlock(sqlite3_file* file, int level) {
    WalFile* f = walFile(file);
    return f->real->pMethods->xUnlock(f->real, level);
}

int walCheckReservedLock(sqlite3_file* file, int* out) {
    WalFile* f = walFile(file);
    return f->real->pMethods->xCheckReservedLock(f->real, out);
}

int walFileControl(sqlite3_file* file, int op, void* arg) {
    WalFile* f = walFile(file);
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int walSectorSize(sqlite3_file* file) {
    WalFile* f = walFile(file);
    return f->real->pMethods->xSectorSize(f->real);
}

int walDeviceCharacteristics(sqlite3_file* file) {
    WalFile* f = walFile(file);
    return f->real->pMethods->xDeviceCharacteristics(f->real);
}

// Maps the first kWindowBytes of the log for writing; false when it cannot.
// Only the reserved part of the window is ever touched; the rest may lie past
// the end of the file. The log holds no locks, so its second descriptor
// cannot drop any when it is closed.
bool mapLog(WalFile* f, const char* path) {
    f->fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (f->fd < 0) return false;
    void* map = ::mmap(nullptr, static_cast<size_t>(MappedWalVfs::kWindowBytes), PROT_READ | PROT_WRITE,
                       MAP_SHARED, f->fd, 0);
    if (map == MAP_FAILED) {
        ::close(f->fd);
        f->fd = -1;
        return false;
    }
    f->map = static_cast<char*>(map);
    return true;
}

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    if ((flags & SQLITE_OPEN_WAL) == 0 || name == nullptr) {
        // Not a log: the default VFS's file in SQLite's memory, as it is.
        return g_base->xOpen(g_base, name, file, flags, outFlags);
    }
    WalFile* f = walFile(file);
    std::memset(f, 0, sizeof *f);
    f->fd = -1;
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    const int rc = g_base->xOpen(g_base, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (f->real->pMethods != nullptr) f->real->pMethods->xClose(f->real);
        f->base.pMethods = nullptr;
        return rc;
    }
    // Nothing is reserved yet: a log left by an earlier run may have holes,
    // and the first write through the mapping reserves from the start.
    if ((flags & SQLITE_OPEN_READONLY) == 0) mapLog(f, name);
    f->base.pMethods = &g_walMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_base->xDelete(g_base, name, syncDir);
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_base->xAccess(g_base, name, flags, out);
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_base->xFullPathname(g_base, name, size, out);
}

void* vfsDlOpen(sqlite3_vfs*, const char* name) {
    return g_base->xDlOpen(g_base, name);
}

void vfsDlError(sqlite3_vfs*, int size, char* out) {
    g_base->xDlError(g_base, size, out);
}

void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_base->xDlSym(g_base, handle, symbol);
}

void vfsDlClose(sqlite3_vfs*, void* handle) {
    g_base->xDlClose(g_base, handle);
}

int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    return g_base->xRandomness(g_base, size, out);
}

int vfsSleep(sqlite3_vfs*, int micros) {
    return g_base->xSleep(g_base, micros);
}

int vfsCurrentTime(sqlite3_vfs*, double* out) {
    return g_base->xCurrentTime(g_base, out);
}

int vfsGetLastError(sqlite3_vfs*, int size, char* out) {
    return g_base->xGetLastError != nullptr ? g_base->xGetLastError(g_base, size, out) : 0;
}

int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_base->xCurrentTimeInt64(g_base, out);
}

const char* registerVfs() {
    g_base = sqlite3_vfs_find(nullptr);
    if (g_base == nullptr) return nullptr;

    std::memset(&g_walMethods, 0, sizeof g_walMethods);
    // Version 1: a log takes no part in shared memory or memory-mapped reads.
    g_walMethods.iVersion = 1;
    g_walMethods.xClose = walClose;
    g_walMethods.xRead = walRead;
    g_walMethods.xWrite = walWrite;
    g_walMethods.xTruncate = walTruncate;
    g_walMethods.xSync = walSync;
    g_walMethods.xFileSize = walFileSize;
    g_walMethods.xLock = walLock;
    g_walMethods.xUnlock = walUnlock;
    g_walMethods.xCheckReservedLock = walCheckReservedLock;
    g_walMethods.xFileControl = walFileControl;
    g_walMethods.xSectorSize = walSectorSize;
    g_walMethods.xDeviceCharacteristics = walDeviceCharacteristics;

    std::memset(&g_vfs, 0, sizeof g_vfs);
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = static_cast<int>(sizeof(WalFile)) + g_base->szOsFile;
    g_vfs.mxPathname = g_base->mxPathname;
    g_vfs.zName = MappedWalVfs::kName;
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = vfsDlOpen;
    g_vfs.xDlError = vfsDlError;
    g_vfs.xDlSym = vfsDlSym;
    g_vfs.xDlClose = vfsDlClose;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    if (g_base->iVersion >= 2 && g_base->xCurrentTimeInt64 != nullptr) {
        g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    } else {
        g_vfs.iVersion = 1;
    }
    if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK) return nullptr;
    return MappedWalVfs::kName;
}

}  // namespace

const char* MappedWalVfs::name() {
    static std::once_flag once;
    static const char* registered = nullptr;
    std::call_once(once, [] { registered = registerVfs(); });
    return registered;
}

int64_t MappedWalVfs::mappedWrites() {
    return g_mapped.load(std::memory_order_relaxed);
}

int64_t MappedWalVfs::passedWrites() {
    return g_passed.load(std::memory_order_relaxed);
}

}  // namespace engine

// An SQLite VFS over the platform's default one that writes a database's
// write-ahead log through a shared memory mapping of the log file instead of
// one pwrite per frame header and page.
//
// The bytes in the file are exactly those SQLite asks for; the log is only
// grown ahead of its writes in whole chunks with their disk blocks reserved,
// so the file may end in zeros past its last frame, which SQLite reads as the
// end of the log (as it reads the stale frames it leaves after a restart). A write through a shared mapping
// is in the OS page cache once the copy returns, so a committed transaction survives the process being killed
// exactly as after a pwrite; a sync still reaches the disk (the mapping is synced with the file). Writes that
// would reach past the mapped window, or for which no blocks could be reserved (a full disk), go through the
// default VFS and report its errors, so a full disk is an SQLite error, never a fault in the mapping.
//
// Every other file (the database itself, a rollback journal) is the default
// VFS's own, untouched.
#pragma once

#include <cstdint>

namespace engine {

class MappedWalVfs {
public:
    static constexpr const char* kName = "rb-mapped-wal";
    // Bytes of a log written through the mapping; the rest goes through the
    // default VFS.
    static constexpr int64_t kWindowBytes = 8 * 1024 * 1024;
    // The log grows by this much at a time.
    static constexpr int kGrowthBytes = 256 * 1024;

    // Registers the VFS under kName (once; not as the default) and answers
    // its name, or nullptr when there is no default VFS to build on.
    static const char* name();

    // Counters of this process's log writes, for tests: through the mapping,
    // and passed on to the default VFS.
    static int64_t mappedWrites();
    static int64_t passedWrites();
};

}  // namespace engine

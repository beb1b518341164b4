// One running instance per data folder: an advisory lock (flock) on the file
// "rhymblast2.lock" in the folder, held for as long as this object lives.
// The kernel drops it when the process ends in any way, a kill included, so
// an instance that died never blocks the next start. The lock file itself is
// left in place; it holds nothing.
#pragma once

#include <string>

namespace host {

class DataFolderLock {
public:
    static constexpr const char* kFileName = "rhymblast2.lock";

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock of `dir`, which must exist. False with *error when
    // another process (or another lock object) holds it, or when the lock
    // file cannot be made; does not wait.
    bool acquire(const std::string& dir, std::string* error);
    // Gives the lock up (the destructor does too).
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace host

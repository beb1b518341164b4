#include "host/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

DataFolderLock::~DataFolderLock() {
    release();
}

bool DataFolderLock::acquire(const std::string& dir, std::string* error) {
    release();
    const std::string path = dir + "/" + kFileName;
    // No link is followed: the lock file is only ever a plain file of ours.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        *error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return false;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            *error = "the data folder " + dir +
                     " is in use by another running instance; quit it or choose another folder with --data";
        } else {
            *error = "cannot lock " + path + ": " + std::strerror(err);
        }
        return false;
    }
    fd_ = fd;
    return true;
}

void DataFolderLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the only descriptor drops the lock
    fd_ = -1;
}

}  // namespace host

/*
 * Turns relative names into paths and reads or writes whole files through POSIX calls. Queries and
 * reads go through resolve(), while directory creation, removal, renaming and the writers use the
 * path exactly as given. Lookups and reads copy the shared state they need under mutex_, so disk
 * access and the decode hook run without the lock. A hook and a key must both be registered before
 * a read for that read to be decoded.
 */
#include "engine/assets/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {
namespace {

// An empty path stays empty; adding a slash would turn it into the root directory.
std::string withTrailingSlash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + '/';
}

// Writes *isDir only on success. stat follows symbolic links, so a link to a directory counts as a
// directory.
bool statIsDirectory(const std::string& path, bool* isDir) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    *isDir = S_ISDIR(st.st_mode);
    return true;
}

// A path that cannot be examined gives false for either kind, so a false result does not mean the
// other kind exists.
bool existsAs(const std::string& path, bool wantDirectory) {
    bool isDir = false;
    return statIsDirectory(path, &isDir) && isDir == wantDirectory;
}

// Text after the last '.' of the last path component; empty when there is none.
std::string extensionOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.find_last_of('.');
    // A dot in a directory name does not count: in "a.b/c" the dot is at 1 and the last component
    // starts at 4, so the result is empty.
    if (dot == std::string::npos || dot < start) return std::string();
    return name.substr(dot + 1);
}

// "a/b.txt" gives "a", "/b.txt" gives "/", and "b.txt" gives an empty string, which stands for the
// current directory.
std::string parentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// write() may accept fewer bytes than asked, so the loop advances by what was taken. A call
// interrupted by a signal is repeated.
bool writeAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes a completed rename durable; failure here does not undo the write.
void syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Created on first use and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static FileUtils* instance = new FileUtils();
    return instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    // The new table is built before locking. "res" and "res/" both become "res/", and the first
    // occurrence keeps its place in the order.
    std::vector<std::string> table;
    for (const std::string& p : paths) {
        if (p.empty()) continue;
        const std::string dir = withTrailingSlash(p);
        bool seen = false;
        for (const std::string& t : table) seen = seen || t == dir;
        if (!seen) table.push_back(dir);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = std::move(table);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (path.empty()) return;
    const std::string dir = withTrailingSlash(path);
    std::lock_guard<std::mutex> lock(mutex_);
    // A path added again moves to the requested end instead of appearing twice.
    for (auto it = searchPaths_.begin(); it != searchPaths_.end(); ++it) {
        if (*it == dir) {
            searchPaths_.erase(it);
            break;
        }
    }
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), dir);
    } else {
        searchPaths_.push_back(dir);
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const {
    return searchPaths_;
}

void FileUtils::setWritablePath(const std::string& path) {
    const std::string dir = withTrailingSlash(path);
    // The directory is created before the lock is taken, so other threads' lookups do not wait for
    // the disk. An empty path creates nothing and makes resolve() skip the writable directory.
    if (!dir.empty() && !createDirectory(dir)) {
        log("FileUtils: cannot create writable directory %s", dir.c_str());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = dir;
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writablePath_;
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return !path.empty() && path[0] == '/';
}

std::string FileUtils::resolve(const std::string& name, bool wantDirectory) const {
    if (name.empty()) return std::string();
    if (isAbsolutePath(name)) return existsAs(name, wantDirectory) ? name : std::string();

    // Copies let the existence checks below run unlocked; a change made meanwhile takes effect
    // from the next lookup.
    std::string writable;
    std::vector<std::string> search;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        writable = writablePath_;
        search = searchPaths_;
    }
    if (!writable.empty()) {
        const std::string candidate = writable + name;
        // The first match wins, so a file in the writable directory hides a packaged one of the
        // same name. An entry of the wrong kind is passed over and the search goes on.
        if (existsAs(candidate, wantDirectory)) return candidate;
    }
    for (const std::string& dir : search) {
        const std::string candidate = dir + name;
        if (existsAs(candidate, wantDirectory)) return candidate;
    }
    return std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    return resolve(name, false);
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !resolve(name, false).empty();
}

bool FileUtils::isDirectoryExist(const std::string& name) const {
    return !resolve(name, true).empty();
}

long FileUtils::getFileSize(const std::string& name) const {
    const std::string path = resolve(name, false);
    if (path.empty()) return -1;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

bool FileUtils::getContents(const std::string& name, std::vector<unsigned char>* out) const {
    if (out == nullptr) return false;
    out->clear();
    const std::string path = resolve(name, false);
    if (path.empty()) return false;

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    // Filled apart from *out, which stays empty until the whole read has succeeded.
    std::vector<unsigned char> data;
    data.reserve(static_cast<size_t>(st.st_size));
    // Read to the end rather than trusting the size from stat, so a file that
    // changes while being read still yields what was actually read.
    unsigned char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        data.insert(data.end(), chunk, chunk + n);
    }
    ::close(fd);

    DecodeHook hook = nullptr;
    int key = 0;
    // Taken from the requested name, not the resolved path. The match is exact: "a.plist" looks up
    // "plist", without the dot and with case significant.
    const std::string ext = extensionOf(name);
    if (!ext.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = cryptoKeys_.find(ext);
        if (it != cryptoKeys_.end()) {
            hook = decodeHook_;
            key = it->second;
        }
    }
    // The hook takes the size as an unsigned int, so a buffer too large for that type is returned
    // as read.
    if (hook != nullptr && data.size() <= UINT_MAX) {
        unsigned int size = static_cast<unsigned int>(data.size());
        hook(name, data.data(), &size, key);
        // The hook restores in place; it may shrink the buffer, never grow it.
        if (size < data.size()) data.resize(size);
    }
    *out = std::move(data);
    return true;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<unsigned char> data;
    getContents(name, &data);
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<unsigned char> data;
    if (!getContents(name, &data)) return std::string();
    return std::string(data.begin(), data.end());
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    // Works from the outermost directory inwards: "a/b/c" tries "a", then "a/b", then "a/b/c". A
    // trailing slash only repeats the last step, which then finds the directory present.
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        partial = path.substr(0, next);
        pos = next + 1;
        if (partial.empty()) continue;  // leading '/'
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            log("FileUtils: cannot create directory %s: %s", partial.c_str(), std::strerror(errno));
            return false;
        }
    }
    // EEXIST is also reported when a plain file has the name, so the final check confirms that a
    // directory is there.
    return existsAs(path, true);
}

bool FileUtils::removeFile(const std::string& path) const {
    return ::unlink(path.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) const {
    if (path.empty() || path.back() == '/' || (data == nullptr && size > 0)) return false;
    const std::string dir = parentOf(path);
    if (!dir.empty() && !existsAs(dir, true) && !createDirectory(dir)) return false;

    // mkstemp replaces the six X characters with a unique suffix. Staying in the target's
    // directory keeps both names on one file system, which rename() needs.
    std::string tmp = path + ".tmp.XXXXXX";
    std::vector<char> templ(tmp.begin(), tmp.end());
    templ.push_back('\0');
    const int fd = ::mkstemp(templ.data());
    if (fd < 0) {
        log("FileUtils: cannot create a temporary file for %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    tmp.assign(templ.data());

    int err = 0;
    // Keeps the first error for the log, since later calls such as close() may change errno. EIO
    // stands in when a step fails without setting it.
    const auto step = [&err](bool done) {
        if (!done && err == 0) err = errno != 0 ? errno : EIO;
        return done;
    };
    errno = 0;
    // mkstemp creates the file readable by its owner only; this lets other users read it as well.
    bool ok = step(::fchmod(fd, 0644) == 0);
    ok = ok && step(writeAll(fd, static_cast<const unsigned char*>(data), size));
    // Must come before the rename; otherwise a crash could leave the final name pointing at data
    // that never reached the disk.
    ok = ok && step(::fsync(fd) == 0);
    // close() stands first in the expression so that it runs even after an earlier step has failed
    // and the descriptor is not leaked.
    ok = step(::close(fd) == 0) && ok;
    ok = ok && step(::rename(tmp.c_str(), path.c_str()) == 0);
    if (!ok) {
        log("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    syncDirectory(dir);
    return true;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
    return writeFileAtomically(path, text.data(), text.size());
}

void FileUtils::setDataDecodeFun(DecodeHook hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    decodeHook_ = hook;
}

void FileUtils::setEnableDataCrypto(const std::string& extension, int key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Registering an extension again replaces its key.
    cryptoKeys_[extension] = key;
}

void FileUtils::clearDataCrypto() {
    std::lock_guard<std::mutex> lock(mutex_);
    decodeHook_ = nullptr;
    cryptoKeys_.clear();
}

}  // namespace engine

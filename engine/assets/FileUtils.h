// File access for the whole game: search paths for packaged resources, the
// writable directory, whole-file reads (with the per-extension decode hook
// applied), directory creation and atomic writes.
//
// Thread safety: every member may be called from any thread. The path tables,
// the hook and the key table are guarded by one mutex; the hook itself runs
// outside the lock. getSearchPaths() returns a reference to the table and is
// for the main thread only, while no other thread changes the paths.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    // Restores a buffer in place; *size is in/out. Called for whole-file reads
    // whose extension has a key registered with setEnableDataCrypto.
    using DecodeHook = void (*)(const std::string& fileName, unsigned char* data, unsigned int* size,
                                int key);

    static FileUtils* getInstance();

    // Search paths are directories tried in order for relative names. Each is
    // stored with a trailing '/'.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const;

    // The writable directory (settings store, downloads), with a trailing '/'.
    // It is created when set. Relative names are also looked up there first.
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    // Absolute names pass through (when the file exists); relative names are
    // tried below the writable path, then below each search path. Empty when
    // not found.
    std::string fullPathForFilename(const std::string& name) const;
    bool isAbsolutePath(const std::string& path) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& name) const;
    long getFileSize(const std::string& name) const;  // -1 when missing

    // Whole-file reads. False (and an empty buffer) when the file is missing or
    // unreadable. The decode hook applies as described above.
    bool getContents(const std::string& name, std::vector<unsigned char>* out) const;
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;

    // Creates the directory and its missing parents.
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    bool renameFile(const std::string& from, const std::string& to) const;

    // Writes to a temporary file beside the target, flushes it to disk and
    // renames it over the target, so a partial file never stands under the
    // final name. Parent directories are created.
    bool writeFileAtomically(const std::string& path, const void* data, size_t size) const;
    bool writeStringToFile(const std::string& text, const std::string& path) const;

    // Decode-hook extension.
    void setDataDecodeFun(DecodeHook hook);
    void setEnableDataCrypto(const std::string& extension, int key);
    void clearDataCrypto();  // forgets the hook and every key (tests)

private:
    FileUtils() = default;

    // Resolves a name to an existing entry: a directory when wantDirectory,
    // otherwise anything that is not a directory. Empty when not found.
    std::string resolve(const std::string& name, bool wantDirectory) const;

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    DecodeHook decodeHook_ = nullptr;
    std::unordered_map<std::string, int> cryptoKeys_;
};

}  // namespace engine

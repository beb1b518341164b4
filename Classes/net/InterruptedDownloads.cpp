/*
 * Finds leftover temporary files by the shape of their names alone and deletes them. removeOnce
 * passes the current writable directory to removeIn, which walks the download folders and puts the
 * name of each regular file to isTemporaryName. A name does not show whether a transfer is still
 * writing the file, so the sweep has to come before downloads start.
 */
#include "Classes/net/InterruptedDownloads.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kRandomLength = 6;
const char* const kDownloadFolders[] = {"mp3", "song"};

bool isRandomPart(const std::string& text, size_t from) {
    if (from + kRandomLength > text.size()) return false;
    for (size_t i = from; i < from + kRandomLength; ++i) {
        // The cast matters: isalnum is undefined for negative values, which a plain char may hold.
        if (!std::isalnum(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool InterruptedDownloads::isTemporaryName(const std::string& name) {
    // "<target>.XXXXXX.tmp": at least one character of target before the dot.
    const std::string downloadEnd = ".tmp";
    // The shortest match has 12 characters, such as "a.Ab12Cd.tmp"; the size test also keeps the
    // subtraction below from wrapping around.
    if (endsWith(name, downloadEnd) && name.size() >= 1 + 1 + kRandomLength + downloadEnd.size()) {
        // For "3.mp3.Ab12Cd.tmp" this is 16 - 4 - 6 - 1 = 5, the dot after the target.
        const size_t dot = name.size() - downloadEnd.size() - kRandomLength - 1;
        if (name[dot] == '.' && isRandomPart(name, dot + 1)) return true;
    }
    // "<target>.tmp.XXXXXX".
    const std::string atomicPart = ".tmp.";
    if (name.size() >= 1 + atomicPart.size() + kRandomLength) {
        const size_t part = name.size() - kRandomLength - atomicPart.size();
        if (name.compare(part, atomicPart.size(), atomicPart) == 0 &&
            isRandomPart(name, part + atomicPart.size()))
            return true;
    }
    return false;
}

int InterruptedDownloads::removeIn(const std::string& writableDir) {
    // An empty directory would turn the folders into paths relative to the working directory.
    if (writableDir.empty()) return 0;
    int removed = 0;
    for (const char* folder : kDownloadFolders) {
        const fs::path root = fs::path(writableDir) / folder;
        std::error_code ec;
        // A missing folder fails this test too and is simply skipped.
        if (!fs::is_directory(fs::symlink_status(root, ec))) continue;
        // Symbolic links to folders are not followed.
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code statusError;
            if (!fs::is_regular_file(it->symlink_status(statusError))) continue;
            if (!isTemporaryName(it->path().filename().string())) continue;
            std::error_code removeError;
            if (fs::remove(it->path(), removeError)) ++removed;
        }
    }
    if (removed > 0) engine::log("removed %d file(s) of interrupted downloads", removed);
    return removed;
}

void InterruptedDownloads::removeOnce() {
    static std::string sweptDir;
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath();
    // Later calls must not sweep the same directory again, as temporary files there may by then
    // belong to running downloads.
    if (dir.empty() || dir == sweptDir) return;
    sweptDir = dir;
    removeIn(dir);
}

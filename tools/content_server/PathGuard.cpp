/*
 * Decides which file a request path may name, and returns an empty string for a refusal. The text
 * is checked first, then the file system resolves links, and the result is compared with the root
 * and must be a regular file. The root has to be in the form canonicalDirectory returns, because
 * the comparison is plain text.
 */
#include "tools/content_server/PathGuard.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace rbtools {

namespace {

std::string realPath(const std::string& path) {
    // Given null, realpath allocates the result, which is freed here after the copy.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::string();
    std::string out(resolved);
    std::free(resolved);
    return out;
}

}  // namespace

bool isPlainRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // "a/" reaches start == size() and yields an empty last segment, so it is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string canonicalDirectory(const std::string& dir) {
    const std::string canonical = realPath(dir);
    struct stat st {};
    if (canonical.empty() || ::stat(canonical.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::string();
    return canonical;
}

std::string resolveBelowRoot(const std::string& canonicalRoot, const std::string& path) {
    if (canonicalRoot.empty() || !isPlainRelativePath(path)) return std::string();
    const std::string resolved = realPath(canonicalRoot + "/" + path);
    if (resolved.empty()) return std::string();
    // The closing slash stops root "/srv/a" from matching "/srv/ab/x"; root "/" already has it.
    const std::string inside = canonicalRoot == "/" ? canonicalRoot : canonicalRoot + "/";
    if (resolved.compare(0, inside.size(), inside) != 0) return std::string();
    struct stat st {};
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
    return resolved;
}

}  // namespace rbtools

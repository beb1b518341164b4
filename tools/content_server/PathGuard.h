// Keeps served paths inside the server root. A request path is accepted only
// as plain relative segments, and what it names is resolved (symbolic links
// included) and must still lie inside the root.
#pragma once

#include <string>

namespace rbtools {

// True for a non-empty relative path of plain segments: no leading "/", no
// backslash, no NUL, and no empty, "." or ".." segment.
bool isPlainRelativePath(const std::string& path);

// The canonical form of an existing directory, or "" when it is none.
std::string canonicalDirectory(const std::string& dir);

// The canonical path of the regular file that `path` names below the
// canonical root, or "" when the path is not plain, the file is missing or not
// a regular file, or it resolves outside the root.
std::string resolveBelowRoot(const std::string& canonicalRoot, const std::string& path);

}  // namespace rbtools

// The identity of a file's contents: the SHA-256 digest of its bytes, in
// lower-case hexadecimal. Two files with the same bytes are the same song,
// wherever they lie and whatever they are called.
#pragma once

#include <string>

class ContentFingerprint {
public:
    // The digest of the file, or "" when it cannot be read.
    static std::string ofFile(const std::string& path);
};

// Text between the module (UTF-8) and Java strings (UTF-16). Java's own
// "modified UTF-8" differs from UTF-8 (supplementary characters as two
// three-byte surrogates, NUL as two bytes) and a JVM may abort on bytes that
// are not valid in it, so strings cross as UTF-16 and are converted here.
// Both directions replace what cannot be converted with U+FFFD and never
// fail.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

// Each ill-formed UTF-8 sequence (a stray byte, a truncated or overlong
// sequence, an encoded surrogate, a code point above U+10FFFF) becomes one
// U+FFFD; the bytes after it are read afresh.
std::u16string utf8ToUtf16(const std::string& text);

// An unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(const char16_t* text, size_t length);
inline std::string utf16ToUtf8(const std::u16string& text) {
    return utf16ToUtf8(text.data(), text.size());
}

}  // namespace engine

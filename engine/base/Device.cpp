/*
 * Keeps one process-wide language code, which the setter normalises and the getter copies out.
 */
#include "engine/base/Device.h"

#include <cctype>

namespace engine {
namespace {

std::string& languageCode() {
    // Allocated at first use and never deleted, so it stays usable while other statics are
    // destroyed at exit.
    static std::string* code = new std::string("en");
    return *code;
}

// Compares ASCII ranges directly, so the answer does not depend on the C locale.
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string Device::getLanguageCode() {
    return languageCode();
}

void Device::setLanguageCode(const std::string& code) {
    if (code.size() >= 2 && isAsciiLetter(code[0]) && isAsciiLetter(code[1])) {
        std::string two;
        two += static_cast<char>(std::tolower(static_cast<unsigned char>(code[0])));
        two += static_cast<char>(std::tolower(static_cast<unsigned char>(code[1])));
        languageCode() = two;
    } else {
        languageCode() = "en";
    }
}

}  // namespace engine

// One entry of the supported-language list ("data/language_support.json"):
// the language and the name the language screen shows for it.
#pragma once

#include <cstdint>
#include <string>

struct LanguageDisplayName {
    int32_t languageType = 0;
    std::string displayName;
    bool supported = false;  // true for every entry read from the list
};

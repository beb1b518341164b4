// "data/language_support.json", the list of selectable languages.
#include <cstddef>
#include <cstdint>

#include "Classes/i18n/MultiLanguageManager.h"
#include "fuzz/FuzzSupport.h"

// Loads the input into the language singleton through a scratch file, checks the length of the
// display name list, then queries a range of language types.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpGame();
    // Repeated here for each input because setUpGame opens the store only once per process.
    engine::SettingsStore::getInstance()->open("");
    const std::string path = rbfuzz::writeInput("data/language_support.json", data, size);
    MultiLanguageManager* languages = MultiLanguageManager::getInstance();
    languages->init(path);
    if (languages->getDisplayNameList().size() >
        static_cast<size_t>(MultiLanguageManager::kMaxSupportLanguages))
        __builtin_trap();
    // Starts below zero, so a negative type is queried too.
    for (int32_t type = -1; type <= 24; ++type) languages->isLanguageSupport(type);
    rbfuzz::endInput();
    return 0;
}

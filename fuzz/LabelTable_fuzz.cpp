// "data/language.json", the texts of the on-screen labels.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "fuzz/FuzzSupport.h"

// Loads the input into the label singleton through a scratch file, checks the label count against
// its limit, then looks up texts under two languages.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpGame();
    const std::string path = rbfuzz::writeInput("data/language.json", data, size);
    MultiLanguageManagerLabel* labels = MultiLanguageManagerLabel::getInstance();
    labels->init(path);
    if (labels->getLabelCount() > MultiLanguageManagerLabel::kMaxLabels) __builtin_trap();
    // Every row's key in two columns.
    for (int32_t type : {MultiLanguageManager::kEnglish, MultiLanguageManager::kVietnamese}) {
        // The language is set on the shared manager, so the last one, kVietnamese, stays in force
        // for the lookup after the loop.
        MultiLanguageManager::getInstance()->setCurLanguageType(type);
        for (const LanguageLabel& label : labels->getLabels()) labels->getNewString(label.key);
    }
    labels->getNewString("");
    return 0;
}

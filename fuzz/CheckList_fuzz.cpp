// The hot-update check list as the content server answers it: every name
// chosen for download must be a safe relative name, listed once.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "Classes/net/UpdateCheckManager.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpGame();
    UpdateCheckManager* checker = UpdateCheckManager::getInstance();
    checker->readCheckList(std::string(reinterpret_cast<const char*>(data), size));
    std::set<std::string> seen;
    for (const std::string& name : checker->getDownloadList()) {
        if (!UpdateCheckManager::isSafeListName(name, nullptr) || !seen.insert(name).second) __builtin_trap();
    }
    rbfuzz::endInput();
    return 0;
}

// A language's string table "language/<name>/strMap.xml".
#include <cstddef>
#include <cstdint>

#include "Classes/i18n/CStrinCfg.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpEngine();
    CStrinCfg* table = CSingleton<CStrinCfg>::getInstance();
    // Forgets the last input's keys (the initial file is not in the scratch
    // folder, so the table starts empty).
    table->reset();
    CStrinCfg::setStringFile(rbfuzz::writeInput("language/english/strMap.xml", data, size));
    table->loadString();
    (*table)["play"];
    return 0;
}

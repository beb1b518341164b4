// The server configuration answer that sets the advert pacing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/net/AdData.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpGame();
    AdData* ads = AdData::getInstance();
    ads->readConfiguration(std::string(reinterpret_cast<const char*>(data), size));
    // The pacing decisions on whatever the answer set.
    ads->onShowAdsGame();
    ads->onShowAdsTab();
    ads->onShowAdsNewUser();
    rbfuzz::endInput();
    return 0;
}

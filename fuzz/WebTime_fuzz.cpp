// The public time service's answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/net/WebTimeAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int64_t seconds = -1;
    if (readWebTimeSeconds(std::string(reinterpret_cast<const char*>(data), size), &seconds) &&
        (seconds < 0 || seconds > 9999999999LL)) {
        __builtin_trap();  // ten digits at most
    }
    return 0;
}

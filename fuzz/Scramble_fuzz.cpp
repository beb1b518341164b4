// The decoder of scrambled resource files, both forms.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Classes/data/DataDecode.h"

// Decodes a copy of the input with each of the two functions and compares length and bytes with a
// result worked out here: tagged data loses its tag and is XORed with the key's low byte, while
// untagged data stays as it is.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoders take the length as an unsigned int, which a larger size would not fit.
    if (size > 0xffffffffu) return 0;
    // The key varies with the input and can exceed one byte: a first byte of 65 gives 456, whose
    // low byte is 200.
    const int key = size > 0 ? data[0] * 7 + 1 : 0;
    // The size is tested first, as the subtraction would wrap around on an input shorter than the
    // tag.
    const bool tagged =
        size >= kDataCryptoTagLength &&
        std::memcmp(data + size - kDataCryptoTagLength, kDataCryptoTag, kDataCryptoTagLength) == 0;
    for (const bool text : {false, true}) {
        // Exactly the input's bytes, so a read or write past them shows.
        std::vector<unsigned char> bytes(data, data + size);
        unsigned int length = static_cast<unsigned int>(size);
        if (text) {
            ozk_DataDecodeFun_plist("fuzz.plist", bytes.data(), &length, key);
        } else {
            ozk_DataDecodeFun("fuzz.png", bytes.data(), &length, key);
        }
        if (length != (tagged ? size - kDataCryptoTagLength : size)) __builtin_trap();
        for (unsigned int i = 0; i < length; ++i) {
            const unsigned char expected =
                tagged ? static_cast<unsigned char>(data[i] ^ (key & 0xff)) : data[i];
            if (bytes[i] != expected) __builtin_trap();
        }
    }
    return 0;
}

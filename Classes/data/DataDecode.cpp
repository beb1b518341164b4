/*
 * Recognises a scrambled buffer by its trailing tag and restores it in place; both hooks share
 * restore and differ only in the terminator.
 */
#include "Classes/data/DataDecode.h"

#include <cstring>

namespace {

// True when the buffer was restored; *size is then the payload length.
bool restore(unsigned char* data, unsigned int* size, int key) {
    // A buffer shorter than the tag must leave here, or the unsigned subtraction below would wrap
    // round to a huge payload.
    if (data == nullptr || size == nullptr || *size < kDataCryptoTagLength) return false;
    const unsigned int payload = *size - kDataCryptoTagLength;
    if (std::memcmp(data + payload, kDataCryptoTag, kDataCryptoTagLength) != 0) return false;
    const unsigned char mask = static_cast<unsigned char>(key & 0xff);
    for (unsigned int i = 0; i < payload; ++i) data[i] ^= mask;
    *size = payload;
    return true;
}

}  // namespace

void ozk_DataDecodeFun(const std::string& /*fileName*/, unsigned char* data, unsigned int* size, int key) {
    restore(data, size, key);
}

void ozk_DataDecodeFun_plist(const std::string& /*fileName*/, unsigned char* data, unsigned int* size,
                             int key) {
    if (restore(data, size, key)) data[*size] = '\0';
}

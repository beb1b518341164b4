// PNG and JPEG pictures: the header read, the decode, and a PNG round trip
// of what was decoded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/assets/ImageDecoder.h"
#include "engine/render/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int w = 0, h = 0;
    const bool header = engine::ImageDecoder::readHeader(data, size, &w, &h);
    // An accepted header names a known format and a size within the limits
    // the decoder promises (its callers allocate from it).
    if (header && (engine::ImageDecoder::sniff(data, size) == engine::ImageDecoder::Format::NONE || w <= 0 ||
                   h <= 0 || !engine::ImageDecoder::isSizeAllowed(w, h))) {
        __builtin_trap();
    }
    engine::Image image;
    if (!header) {
        // What the header read refuses, the decode refuses too.
        if (engine::ImageCodec::decode(data, size, &image)) __builtin_trap();
        return 0;
    }
    // Past 256 x 256 pixels the decode takes the same paths, only longer (a
    // truncated JPEG header of a million pixels costs a tenth of a second
    // under the sanitizers); the fuzzer's time goes to other inputs.
    if (static_cast<int64_t>(w) * h > (int64_t{1} << 16)) return 0;
    if (!engine::ImageCodec::decode(data, size, &image)) return 0;
    if (image.width != w || image.height != h ||
        image.rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        __builtin_trap();
    }
    std::vector<uint8_t> png;
    engine::Image back;
    if (!engine::ImageCodec::encodePng(image, &png) ||
        !engine::ImageCodec::decode(png.data(), png.size(), &back) || back.rgba != image.rgba) {
        __builtin_trap();
    }
    return 0;
}

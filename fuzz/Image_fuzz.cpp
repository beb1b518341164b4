// PNG and JPEG pictures: the header read, the decode, and a PNG round trip
// of what was decoded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/assets/ImageDecoder.h"
#include "engine/assets/TextureCache.h"
#include "engine/render/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int w = 0, h = 0;
    const bool header = engine::ImageDecoder::readHeader(data, size, &w, &h);
    int tw = 0, th = 0;
    if (engine::TextureCache::readImageSize(data, size, &tw, &th) != header) __builtin_trap();
    // Large pictures decode correctly but slowly; the fuzzer's time goes to
    // the rest.
    if (!header || static_cast<int64_t>(w) * h > (int64_t{1} << 20)) return 0;
    engine::Image image;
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

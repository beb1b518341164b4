// PNG and JPEG pictures to straight-alpha RGBA pixels, with libpng and
// libjpeg-turbo; and their headers alone, without decoding a pixel.
//
// Pictures reach the game from its package and from downloads, so the bytes
// are trusted in nothing: a header whose size is beyond kMaxSide on either
// side, or beyond kMaxPixels in all, is refused before anything it asks for
// is allocated, and so is a JPEG of more than kMaxJpegScans scans (a few
// bytes per scan can otherwise cost seconds). Every real picture of the game
// is far smaller. A JPEG whose data ends early decodes with the missing part
// grey, as libjpeg fills it; any other fault refuses the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ImageDecoder {
public:
    enum class Format { NONE, PNG, JPEG };

    static constexpr int kMaxSide = 8192;
    static constexpr int64_t kMaxPixels = int64_t{1} << 24;  // 4096 x 4096, 64 MiB of RGBA
    static constexpr int kMaxJpegScans = 256;

    // The format the first bytes announce (NONE for anything else).
    static Format sniff(const unsigned char* data, size_t size);
    // Whether a picture of that size is within the limits above.
    static bool isSizeAllowed(int64_t width, int64_t height);

    // The header's width and height. False (with *error when given) for bytes
    // that are no PNG or JPEG whose header reads, and for a size beyond the
    // limits.
    static bool readHeader(const unsigned char* data, size_t size, int* width, int* height,
                           std::string* error = nullptr);

    // The whole picture: width x height x 4 bytes, rows from the top. False
    // (with *error when given, and the outputs emptied) for anything else.
    static bool decode(const unsigned char* data, size_t size, int* width, int* height,
                       std::vector<uint8_t>* rgba, std::string* error = nullptr);
};

}  // namespace engine

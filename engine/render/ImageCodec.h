// Pictures to and from bytes: decoding of the formats the game ships (PNG and
// JPEG, through ImageDecoder and its limits) and PNG encoding for screenshots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

class ImageCodec {
public:
    // Decodes a whole file's bytes to RGBA. False (with *error set when given)
    // for bytes that are no picture it can read.
    static bool decode(const unsigned char* data, size_t size, Image* out, std::string* error = nullptr);
    // Reads a file through FileUtils (search paths and the decode hook apply)
    // and decodes it.
    static bool load(const std::string& file, Image* out, std::string* error = nullptr);

    // Encodes as PNG: RGB when every pixel is opaque, else RGBA.
    static bool encodePng(const Image& image, std::vector<uint8_t>* out);
    // Encodes and writes atomically (a partial file never stands under the
    // name). False with *error on failure.
    static bool writePng(const Image& image, const std::string& path, std::string* error);
};

}  // namespace engine

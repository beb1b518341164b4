/*
 * Turns file bytes into an Image and an Image into PNG bytes, keeping no state between calls. load
 * reads the file and passes its bytes to decode, which leaves the pixel work to ImageDecoder.
 * writePng encodes in memory first and starts on the file only once that has succeeded.
 */
#include "engine/render/ImageCodec.h"

#include <png.h>

#include <cstring>

#include "engine/assets/FileUtils.h"
#include "engine/assets/ImageDecoder.h"

namespace engine {
namespace {

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

bool ImageCodec::decode(const unsigned char* data, size_t size, Image* out, std::string* error) {
    if (!out) return false;
    *out = Image();
    int w = 0, h = 0;
    // The pixels go straight into out->rgba, but width and height are set only after success, so a
    // failed decode leaves out->empty() true.
    if (!ImageDecoder::decode(data, size, &w, &h, &out->rgba, error)) return false;
    out->width = w;
    out->height = h;
    return true;
}

bool ImageCodec::load(const std::string& file, Image* out, std::string* error) {
    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance()->getContents(file, &bytes)) {
        setError(error, "cannot read " + file);
        if (out) *out = Image();
        return false;
    }
    return decode(bytes.data(), bytes.size(), out, error);
}

bool ImageCodec::encodePng(const Image& image, std::vector<uint8_t>* out) {
    // empty() looks at the dimensions alone; the length must match as well, because the copy loop
    // and libpng read width × height × 4 bytes.
    if (!out || image.empty() ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        return false;
    }
    out->clear();
    bool opaque = true;
    // Starts at the first alpha byte and steps by pixel; one value below 255 settles the format as
    // RGBA.
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
        if (image.rgba[i] != 255) {
            opaque = false;
            break;
        }
    }
    const std::vector<uint8_t>* pixels = &image.rgba;
    std::vector<uint8_t> rgb;
    if (opaque) {
        rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
        // Drops each alpha byte: pixel 2 is copied from bytes 8 to 10 to bytes 6 to 8.
        for (size_t p = 0, n = rgb.size() / 3; p < n; ++p) std::memcpy(&rgb[p * 3], &image.rgba[p * 4], 3);
        pixels = &rgb;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    // A row stride of 0 tells libpng that the rows are tightly packed, which holds for both pixel
    // buffers.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels->data(), 0, nullptr) || size == 0) {
        png_image_free(&png);
        return false;
    }
    out->resize(size);
    if (!png_image_write_to_memory(&png, out->data(), &size, 0, pixels->data(), 0, nullptr)) {
        png_image_free(&png);
        out->clear();
        return false;
    }
    out->resize(size);
    return !out->empty();
}

bool ImageCodec::writePng(const Image& image, const std::string& path, std::string* error) {
    std::vector<uint8_t> png;
    if (!encodePng(image, &png)) {
        setError(error, "cannot encode an empty picture");
        return false;
    }
    if (!FileUtils::getInstance()->writeFileAtomically(path, png.data(), png.size())) {
        setError(error, "cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace engine

#include "engine/render/ImageCodec.h"

#include <cstring>
#include <limits>

#include "engine/assets/FileUtils.h"

// stb's functions stay private to this file, so other users of stb can link
// alongside.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool ImageCodec::decode(const unsigned char* data, size_t size, Image* out, std::string* error) {
    if (!out) return false;
    *out = Image();
    if (!data || size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        setError(error, "no picture data");
        return false;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        setError(error, reason ? reason : "unreadable picture");
        return false;
    }
    out->width = w;
    out->height = h;
    out->rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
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
    if (!out || image.empty() ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        return false;
    }
    out->clear();
    bool opaque = true;
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
        if (image.rgba[i] != 255) {
            opaque = false;
            break;
        }
    }
    int ok = 0;
    if (opaque) {
        std::vector<uint8_t> rgb(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
        for (size_t p = 0, n = rgb.size() / 3; p < n; ++p) std::memcpy(&rgb[p * 3], &image.rgba[p * 4], 3);
        ok = stbi_write_png_to_func(appendBytes, out, image.width, image.height, 3, rgb.data(),
                                    image.width * 3);
    } else {
        ok = stbi_write_png_to_func(appendBytes, out, image.width, image.height, 4, image.rgba.data(),
                                    image.width * 4);
    }
    return ok != 0 && !out->empty();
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

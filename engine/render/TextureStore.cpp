/*
 * Maps picture requests to SDL textures. get() takes the path from the texture object and
 * getFile() resolves a name once; both then search the same map by path and call load() on a miss.
 * load() decodes through decodeArgb(), uploads the result and fills the entry only on success.
 * texels() serves the same pixels to code that draws without SDL, from the copy load() kept or
 * from a fresh decode.
 */
#include "engine/render/TextureStore.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/ImageCodec.h"

namespace engine {

TextureStore::TextureStore(SDL_Renderer* renderer) : renderer_(renderer) {}

TextureStore::~TextureStore() {
    clear();
}

// Entry references and texel pointers handed out earlier dangle after this call.
void TextureStore::clear() {
    for (auto& kv : byPath_) {
        if (kv.second.texture) SDL_DestroyTexture(kv.second.texture);
    }
    byPath_.clear();
    pathByName_.clear();
    texels_.clear();
}

const TextureStore::Entry& TextureStore::get(const Texture2D* texture) {
    // One shared blank entry answers null requests, so callers get a valid reference and test only
    // its texture.
    static const Entry kNone;
    if (!texture) return kNone;
    const std::string& path = texture->getPath().empty() ? texture->getFileName() : texture->getPath();
    auto it = byPath_.find(path);
    if (it != byPath_.end()) return it->second;
    return load(path, texture->getFileName());
}

const TextureStore::Entry& TextureStore::getFile(const std::string& file) {
    auto named = pathByName_.find(file);
    if (named == pathByName_.end()) {
        std::string path = FileUtils::getInstance()->fullPathForFilename(file);
        if (path.empty()) path = file;  // remembered as missing under its own name
        named = pathByName_.emplace(file, path).first;
    }
    auto it = byPath_.find(named->second);
    if (it != byPath_.end()) return it->second;
    return load(named->second, file);
}

bool TextureStore::decodeArgb(const std::string& path, const std::string& name, int* width, int* height,
                              std::vector<uint8_t>* argb) {
    Image image;
    std::string error;
    if (!ImageCodec::load(path, &image, &error)) {
        log("Renderer: cannot decode picture %s: %s", name.c_str(), error.c_str());
        return false;
    }
    // ARGB8888 is what SDL's software blitters and GL textures handle fastest.
    argb->resize(image.rgba.size());
    // RGBA32 names a byte order but ARGB8888 a packed 32-bit value, so the output has to be read
    // as whole uint32_t words, as the memcpy calls in load() and texels() do.
    if (SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                          image.width * 4, SDL_PIXELFORMAT_ARGB8888, argb->data(), image.width * 4) != 0) {
        log("Renderer: cannot convert %s: %s", name.c_str(), SDL_GetError());
        return false;
    }
    *width = image.width;
    *height = image.height;
    return true;
}

const std::vector<uint32_t>* TextureStore::texels(const Entry& entry) {
    // An entry whose load failed is turned away here, because load() sets both fields only after a
    // successful upload.
    if (!entry.stored || !entry.texture) return nullptr;
    auto it = texels_.find(entry.path);
    if (it == texels_.end()) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        std::vector<uint8_t> argb;
        // The file may have changed since the upload. On a size mismatch the vector stays empty
        // and is stored that way, so later calls return null without decoding again.
        if (decodeArgb(entry.path, entry.path, &w, &h, &argb) && w == entry.width && h == entry.height) {
            pixels.resize(argb.size() / 4);
            std::memcpy(pixels.data(), argb.data(), pixels.size() * 4);
        }
        it = texels_.emplace(entry.path, std::move(pixels)).first;
    }
    return it->second.empty() ? nullptr : &it->second;
}

const TextureStore::Entry& TextureStore::load(const std::string& path, const std::string& name) {
    // The blank entry goes in before decoding, so each failure return leaves it behind and the
    // next request finds it instead of retrying. Later insertions do not move it, which keeps
    // returned references valid.
    Entry& entry = byPath_[path];
    int width = 0, height = 0;
    std::vector<uint8_t> argb;
    if (!decodeArgb(path, name, &width, &height, &argb)) return entry;
    SDL_Texture* tex =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!tex) {
        log("Renderer: cannot make a %dx%d texture for %s: %s", width, height, name.c_str(), SDL_GetError());
        return entry;
    }
    if (SDL_UpdateTexture(tex, nullptr, argb.data(), width * 4) != 0) {
        log("Renderer: cannot upload %s: %s", name.c_str(), SDL_GetError());
        SDL_DestroyTexture(tex);
        return entry;
    }
    bool opaque = true;
    // Stops at the first pixel that is not fully opaque: 0x80FFFFFF shifted right by 24 gives 128,
    // not 255, so the picture counts as translucent.
    for (size_t i = 0; i + 4 <= argb.size() && opaque; i += 4) {
        uint32_t pixel;
        std::memcpy(&pixel, &argb[i], 4);
        opaque = (pixel >> 24) == 255u;
    }
    entry.opaque = opaque;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    entry.texture = tex;
    entry.stored = true;
    entry.width = width;
    entry.height = height;
    entry.path = path;
    if (keepTexels_) {
        // Stored under the same path as entry.path, which is the key texels() looks up.
        std::vector<uint32_t>& pixels = texels_[path];
        pixels.resize(argb.size() / 4);
        std::memcpy(pixels.data(), argb.data(), pixels.size() * 4);
    }
    return entry;
}

}  // namespace engine

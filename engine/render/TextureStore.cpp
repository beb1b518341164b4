#include "engine/render/TextureStore.h"

#include <SDL.h>

#include <cstdint>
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

void TextureStore::clear() {
    for (auto& kv : byPath_) {
        if (kv.second.texture) SDL_DestroyTexture(kv.second.texture);
    }
    byPath_.clear();
    pathByName_.clear();
}

const TextureStore::Entry& TextureStore::get(const Texture2D* texture) {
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

const TextureStore::Entry& TextureStore::load(const std::string& path, const std::string& name) {
    Entry& entry = byPath_[path];
    Image image;
    std::string error;
    if (!ImageCodec::load(path, &image, &error)) {
        log("Renderer: cannot decode picture %s: %s", name.c_str(), error.c_str());
        return entry;
    }
    // ARGB8888 is what SDL's software blitters and GL textures handle fastest.
    std::vector<uint8_t> argb(image.rgba.size());
    if (SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                          image.width * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(), image.width * 4) != 0) {
        log("Renderer: cannot convert %s: %s", name.c_str(), SDL_GetError());
        return entry;
    }
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                         image.width, image.height);
    if (!tex) {
        log("Renderer: cannot make a %dx%d texture for %s: %s", image.width, image.height, name.c_str(),
            SDL_GetError());
        return entry;
    }
    if (SDL_UpdateTexture(tex, nullptr, argb.data(), image.width * 4) != 0) {
        log("Renderer: cannot upload %s: %s", name.c_str(), SDL_GetError());
        SDL_DestroyTexture(tex);
        return entry;
    }
    bool opaque = true;
    for (size_t i = 3; i < image.rgba.size() && opaque; i += 4) opaque = image.rgba[i] == 255;
    entry.opaque = opaque;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    entry.texture = tex;
    entry.stored = true;
    entry.width = image.width;
    entry.height = image.height;
    return entry;
}

}  // namespace engine

#include "engine/assets/TextureCache.h"

#include <climits>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"

// Only the header-reading part of stb_image is used; its functions stay
// private to this file so that another user of stb_image can link alongside.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();
    return cache;
}

bool TextureCache::readImageSize(const unsigned char* data, size_t size, int* width, int* height) {
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels)) return false;
    if (w <= 0 || h <= 0) return false;
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

std::string TextureCache::keyFor(const std::string& file) const {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    return full.empty() ? file : full;
}

Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) {
        log("TextureCache: empty image name");
        return nullptr;
    }
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        log("TextureCache: image not found: %s", file.c_str());
        return nullptr;
    }
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;

    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance()->getContents(path, &bytes)) {
        log("TextureCache: cannot read image: %s", file.c_str());
        return nullptr;
    }
    int w = 0, h = 0;
    if (!readImageSize(bytes.data(), bytes.size(), &w, &h)) {
        log("TextureCache: not a PNG or JPEG picture: %s", file.c_str());
        return nullptr;
    }
    Texture2D* texture = Texture2D::create(file, path, w, h);
    texture->retain();
    textures_.emplace(path, texture);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    if (file.empty()) return nullptr;
    auto it = textures_.find(keyFor(file));
    if (it == textures_.end()) it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            textures_.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& file) {
    if (Texture2D* t = getTextureForKey(file)) removeTexture(t);
}

void TextureCache::removeAllTextures() {
    std::unordered_map<std::string, Texture2D*> old;
    old.swap(textures_);
    for (auto& entry : old) entry.second->release();
}

}  // namespace engine

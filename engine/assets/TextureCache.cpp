/*
 * Loads each picture once: addImage resolves the name to a path and returns the texture stored
 * under it, or reads the file, takes the size from its header and stores a new one. Lookups
 * resolve names the same way, so two names for one file share a texture.
 */
#include "engine/assets/TextureCache.h"

#include "engine/assets/FileUtils.h"
#include "engine/assets/ImageDecoder.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();
    return cache;
}

bool TextureCache::readImageSize(const unsigned char* data, size_t size, int* width, int* height) {
    int w = 0, h = 0;
    // Read into locals first, so a failure leaves the caller's values alone; either output may be
    // null.
    if (!ImageDecoder::readHeader(data, size, &w, &h)) return false;
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

std::string TextureCache::keyFor(const std::string& file) const {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    // A name that no longer resolves stands for itself.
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
    // A hit skips the file entirely, and the texture keeps the file name it was first asked for
    // by.
    if (it != textures_.end()) return it->second.get();

    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance()->getContents(path, &bytes)) {
        log("TextureCache: cannot read image: %s", file.c_str());
        return nullptr;
    }
    int w = 0, h = 0;
    if (!readImageSize(bytes.data(), bytes.size(), &w, &h)) {
        log("TextureCache: not a PNG or JPEG picture within the size limits: %s", file.c_str());
        return nullptr;
    }
    Texture2D* texture = Texture2D::create(file, path, w, h);
    // The map holds its own reference; callers get a borrowed pointer.
    if (texture) textures_.emplace(path, RefPtr<Texture2D>(texture));
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    if (file.empty()) return nullptr;
    auto it = textures_.find(keyFor(file));
    // Second try with the name as given, for a stored path that now resolves to something else.
    if (it == textures_.end()) it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        // Searched by pointer, since the caller gives no key. Returning at once matters: erase has
        // invalidated the iterator.
        if (it->second == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& file) {
    if (Texture2D* t = getTextureForKey(file)) removeTexture(t);
}

void TextureCache::removeAllTextures() {
    // Emptied before the textures go, so their destructors see a clear cache.
    std::unordered_map<std::string, RefPtr<Texture2D>> old;
    old.swap(textures_);
}

}  // namespace engine

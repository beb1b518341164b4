// Textures by file, loaded once. A texture's size comes from the PNG or JPEG
// header of the file's bytes as FileUtils returns them (decode hook applied).
// Textures are keyed by the path their name resolves to. Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/base/RefPtr.h"

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();

    // The cached texture or a new one; null (with one log line) when the file
    // is missing or is not a PNG or JPEG picture.
    Texture2D* addImage(const std::string& file);
    // Null when not cached (never loads, never logs).
    Texture2D* getTextureForKey(const std::string& file) const;
    bool isCached(const std::string& file) const { return getTextureForKey(file) != nullptr; }

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }

    // Width and height from a PNG or JPEG header (ImageDecoder::readHeader).
    // False for anything else, and for a size beyond the decoder's limits.
    static bool readImageSize(const unsigned char* data, size_t size, int* width, int* height);

private:
    TextureCache() = default;
    std::string keyFor(const std::string& file) const;

    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
};

}  // namespace engine

// The SDL textures of one renderer: one per picture file, decoded on first
// use from the bytes FileUtils returns (so scrambled pictures draw too) and
// kept until the store is cleared or destroyed. A picture that cannot be read
// or uploaded is logged once and remembered as missing, so a broken file
// costs one attempt, not one per frame. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Texture2D;

class TextureStore {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;  // null: the picture is missing or unreadable
        int width = 0;
        int height = 0;
        bool opaque = false;  // every pixel is fully opaque
        bool stored = false;  // lives as long as the store (so its pointer stays unique)
        std::string path;     // the file it was read from (stored entries)
    };

    // Textures are made on `renderer` (not owned; it must outlive the store).
    explicit TextureStore(SDL_Renderer* renderer);
    ~TextureStore();
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;

    // The texture of an engine texture (by the file it resolved to).
    const Entry& get(const Texture2D* texture);
    // The texture of a picture file by name (search paths apply).
    const Entry& getFile(const std::string& file);

    // The pixels of a stored entry's picture (ARGB8888, rows of `width`), for
    // drawing it without SDL: decoded again on first request and kept while
    // the store lives. Null for entries not of this store or when the file no
    // longer decodes to the texture's size.
    const std::vector<uint32_t>* texels(const Entry& entry);

    // Keep the pixels of pictures loaded from now on (so texels() needs no
    // second decode).
    void setKeepTexels(bool keep) { keepTexels_ = keep; }

    // Smooth (linear) or nearest-pixel sampling for textures made from now on.
    void setSmoothScaling(bool smooth) { smooth_ = smooth; }

    size_t size() const { return byPath_.size(); }
    void clear();

private:
    const Entry& load(const std::string& path, const std::string& name);
    // The picture's pixels in ARGB8888; false (logged) when it cannot be read.
    static bool decodeArgb(const std::string& path, const std::string& name, int* width, int* height,
                           std::vector<uint8_t>* argb);

    SDL_Renderer* renderer_;
    bool smooth_ = false;
    bool keepTexels_ = false;
    std::unordered_map<std::string, Entry> byPath_;
    std::unordered_map<std::string, std::string> pathByName_;        // names asked for by file
    std::unordered_map<std::string, std::vector<uint32_t>> texels_;  // by path; empty: unreadable
};

}  // namespace engine

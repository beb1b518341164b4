// The SDL textures of one renderer: one per picture file, decoded on first
// use from the bytes FileUtils returns (so scrambled pictures draw too) and
// kept until the store is cleared or destroyed. A picture that cannot be read
// or uploaded is logged once and remembered as missing, so a broken file
// costs one attempt, not one per frame. Main thread only.
#pragma once

#include <string>
#include <unordered_map>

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

    // Smooth (linear) or nearest-pixel sampling for textures made from now on.
    void setSmoothScaling(bool smooth) { smooth_ = smooth; }

    size_t size() const { return byPath_.size(); }
    void clear();

private:
    const Entry& load(const std::string& path, const std::string& name);

    SDL_Renderer* renderer_;
    bool smooth_ = false;
    std::unordered_map<std::string, Entry> byPath_;
    std::unordered_map<std::string, std::string> pathByName_;  // names asked for by file
};

}  // namespace engine

// Pre-stretched copies of picture regions for SDL's software renderer.
//
// The software renderer blends a scaled copy pixel by pixel in a generic
// loop, several times slower than an unscaled blend; a stretched long block
// costs more than all the unscaled blocks together. So a region drawn
// scaled with blending is stretched once into a texture of the drawn size
// (a plain scaled copy, which is fast), and that texture is blended
// unscaled. Stretches not drawn for a while, or beyond the pixel budget, are
// dropped, oldest first. Only for textures that live as long as the cache.
// Asked to, the cache also keeps each stretch's pixels in memory, for
// drawing them without SDL. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class StretchCache {
public:
    static constexpr uint64_t kKeepFrames = 120;
    static constexpr size_t kMaxPixels = 16u << 20;

    explicit StretchCache(SDL_Renderer* renderer);  // not owned; must outlive the cache
    ~StretchCache();
    StretchCache(const StretchCache&) = delete;
    StretchCache& operator=(const StretchCache&) = delete;

    // The region (x, y, w, h) of `source` stretched to dw × dh texels, or
    // null when it cannot be made. The stretch keeps the source's texels
    // (colour and alpha) unblended and untinted. With `pixels`, also its
    // pixels (ARGB8888, rows of dw; null when not kept).
    SDL_Texture* get(SDL_Texture* source, int x, int y, int w, int h, int dw, int dh,
                     const uint32_t** pixels = nullptr);

    // Keep the pixels of stretches made from now on.
    void setKeepPixels(bool keep) { keepPixels_ = keep; }

    void endFrame();
    size_t size() const { return entries_.size(); }
    size_t pixels() const { return pixels_; }
    void clear();

private:
    struct Key {
        SDL_Texture* source;
        int x, y, w, h, dw, dh;
        bool operator==(const Key& o) const {
            return source == o.source && x == o.x && y == o.y && w == o.w && h == o.h && dw == o.dw &&
                   dh == o.dh;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint64_t lastUsed = 0;
        std::vector<uint32_t> pixels;  // empty unless kept
    };
    void evict(size_t budget);

    SDL_Renderer* renderer_;
    uint64_t frame_ = 0;
    size_t pixels_ = 0;
    bool keepPixels_ = false;
    std::unordered_map<Key, Entry, KeyHash> entries_;
};

}  // namespace engine

/*
 * Stretches regions of source textures to a drawn size once and hands the same result back for
 * later requests with the same key. A hit in get only refreshes the entry's frame stamp; a miss
 * makes room, renders the region into a new target texture and records it. endFrame advances the
 * frame counter that those stamps are compared with, so eviction by age depends on it being
 * called. The cache owns the textures and pixel copies it returns, and a later get, endFrame or
 * clear may free them.
 */
#include "engine/render/StretchCache.h"

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace engine {

size_t StretchCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.source);
    // Multiplying before each mix makes the order of the fields count, so swapped sizes such as 64
    // × 32 and 32 × 64 usually hash apart.
    for (int v : {k.x, k.y, k.w, k.h, k.dw, k.dh}) h = h * 1000003u ^ std::hash<int>()(v);
    return h;
}

StretchCache::StretchCache(SDL_Renderer* renderer) : renderer_(renderer) {}

StretchCache::~StretchCache() {
    clear();
}

void StretchCache::clear() {
    for (auto& kv : entries_) {
        if (kv.second.texture) SDL_DestroyTexture(kv.second.texture);
    }
    entries_.clear();
    pixels_ = 0;
}

SDL_Texture* StretchCache::get(SDL_Texture* source, int x, int y, int w, int h, int dw, int dh,
                               const uint32_t** pixels) {
    if (pixels) *pixels = nullptr;
    if (!source || w <= 0 || h <= 0 || dw <= 0 || dh <= 0) return nullptr;
    const Key key{source, x, y, w, h, dw, dh};
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        if (pixels && !it->second.pixels.empty()) *pixels = it->second.pixels.data();
        return it->second.texture;
    }
    const size_t area = static_cast<size_t>(dw) * static_cast<size_t>(dh);
    if (area > kMaxPixels) return nullptr;
    // The check above keeps this subtraction from wrapping below zero. A 4096 × 4096 stretch
    // equals the whole budget, so it passes but leaves 0 for the others and empties the cache.
    if (pixels_ + area > kMaxPixels) evict(kMaxPixels - area);

    SDL_Texture* out =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, dw, dh);
    if (!out) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_BlendMode mode;
    Uint8 r, g, b, a;
    SDL_GetTextureBlendMode(source, &mode);
    SDL_GetTextureColorMod(source, &r, &g, &b);
    SDL_GetTextureAlphaMod(source, &a);
    std::vector<uint32_t> copy;
    bool ok = SDL_SetRenderTarget(renderer_, out) == 0;
    if (ok) {
        // Blending off copies alpha as it is and keeps the new texture's undefined contents out of
        // the result. The source is shared with other drawing, so its saved state is put back
        // afterwards.
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
        const SDL_Rect src{x, y, w, h};
        const SDL_Rect dst{0, 0, dw, dh};
        ok = SDL_RenderCopy(renderer_, source, &src, &dst) == 0;
        if (ok && keepPixels_) {
            // Read back while the stretch is the target (a missing copy only
            // means SDL draws it).
            copy.resize(area);
            if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, copy.data(), dw * 4) !=
                0) {
                copy.clear();
            }
        }
        SDL_SetTextureBlendMode(source, mode);
        SDL_SetTextureColorMod(source, r, g, b);
        SDL_SetTextureAlphaMod(source, a);
    }
    // Runs after a failure too, so the caller's drawing goes on where it was.
    SDL_SetRenderTarget(renderer_, previous);
    if (!ok) {
        SDL_DestroyTexture(out);
        return nullptr;
    }
    SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
    Entry& entry = entries_.emplace(key, Entry{out, frame_, std::move(copy)}).first->second;
    if (pixels && !entry.pixels.empty()) *pixels = entry.pixels.data();
    pixels_ += area;
    return out;
}

void StretchCache::endFrame() {
    ++frame_;
    if (frame_ % 30 == 0) evict(kMaxPixels);
}

void StretchCache::evict(size_t budget) {
    // With the check every 30 frames, an entry last used in frame 10 survives frame 120 (cutoff 0)
    // and goes at frame 150 (cutoff 30).
    const uint64_t cutoff = frame_ > kKeepFrames ? frame_ - kKeepFrames : 0;
    std::vector<std::pair<uint64_t, Key>> order;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastUsed < cutoff) {
            pixels_ -= static_cast<size_t>(it->first.dw) * static_cast<size_t>(it->first.dh);
            SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            order.emplace_back(it->second.lastUsed, it->first);
            ++it;
        }
    }
    if (pixels_ <= budget) return;
    std::sort(order.begin(), order.end(),
              [](const std::pair<uint64_t, Key>& a, const std::pair<uint64_t, Key>& b) {
                  return a.first < b.first;
              });
    // Only survivors of the first pass are listed, so each lookup finds its entry.
    for (const auto& o : order) {
        if (pixels_ <= budget) break;
        auto it = entries_.find(o.second);
        pixels_ -= static_cast<size_t>(o.second.dw) * static_cast<size_t>(o.second.dh);
        SDL_DestroyTexture(it->second.texture);
        entries_.erase(it);
    }
}

}  // namespace engine

/*
 * Turns text into textures in two cached stages: get() looks up a finished line and, on a miss,
 * asks font() for the open face, which loads a file's bytes once for all its sizes. A font that
 * fails stays cached as null until clear(), while a line without a texture ages like the others.
 * get() stamps lines with the frame counter that endFrame() advances, and evict() drops lines by
 * that stamp.
 */
#include "engine/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    // TTF_Init counts its users, so every cache may init and quit on its own.
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) log("Renderer: SDL_ttf does not start: %s", TTF_GetError());
}

TextCache::~TextCache() {
    // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    clear();
    if (ttfReady_) TTF_Quit();
}

void TextCache::clear() {
    for (auto& kv : lines_) {
        if (kv.second.texture) SDL_DestroyTexture(kv.second.texture);
    }
    lines_.clear();
    for (auto& kv : fonts_) {
        if (kv.second) TTF_CloseFont(kv.second);
    }
    fonts_.clear();
    // Freed only after the fonts are closed, since an open face still reads from these bytes.
    files_.clear();
}

TTF_Font* TextCache::font(const std::string& fontFile, int pixelSize) {
    std::string key = fontFile;
    // The separator keeps keys distinct: without it, file "f1" at size 2 and file "f" at size 12
    // would both give "f12".
    key.push_back('\0');
    key += std::to_string(pixelSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;

    // Inserting the null slot first makes each early return below a remembered failure.
    TTF_Font*& slot = fonts_[key];
    if (!ttfReady_) return slot;
    std::unique_ptr<FontFile>& file = files_[fontFile];
    if (!file) {
        file = std::make_unique<FontFile>();
        if (!FileUtils::getInstance()->getContents(fontFile, &file->bytes) || file->bytes.empty()) {
            log("Renderer: cannot read font %s", fontFile.c_str());
            file->missing = true;
        }
    }
    if (file->missing) return slot;
    SDL_RWops* rw = SDL_RWFromConstMem(file->bytes.data(), static_cast<int>(file->bytes.size()));
    // The 1 hands rw to SDL_ttf, which closes it even when opening fails.
    slot = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!slot) {
        log("Renderer: cannot open font %s at %d px: %s", fontFile.c_str(), pixelSize, TTF_GetError());
        return slot;
    }
    // The labels lay text out with unhinted advances; light hinting keeps the
    // drawn widths close to them.
    TTF_SetFontHinting(slot, TTF_HINTING_LIGHT);
    return slot;
}

const TextCache::Line& TextCache::get(const std::string& fontFile, int pixelSize, const std::string& text) {
    key_.assign(fontFile);
    key_.push_back('\0');
    key_ += std::to_string(pixelSize);
    key_.push_back('\0');
    key_ += text;
    auto it = lines_.find(key_);
    if (it != lines_.end()) {
        it->second.lastUsed = frame_;
        return it->second;
    }
    // The reference stays valid while other lines are added, but only until this line is evicted
    // or cleared.
    Line& line = lines_[key_];
    line.lastUsed = frame_;
    if (text.empty() || pixelSize <= 0) return line;
    TTF_Font* f = font(fontFile, pixelSize);
    if (!f) return line;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return line;  // e.g. only characters the face cannot draw
    line.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    line.width = surface->w;
    line.height = surface->h;
    line.ascent = TTF_FontAscent(f);
    SDL_FreeSurface(surface);
    if (line.texture) {
        SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(line.texture, SDL_ScaleModeLinear);
    }
    return line;
}

void TextCache::endFrame() {
    ++frame_;
    if (frame_ % 30 == 0 || lines_.size() > kMaxLines) evict();
}

void TextCache::evict() {
    // The test avoids unsigned wrap-around in the first frames. At frame 150 the cutoff is 30: a
    // line last used in frame 29 goes, one from frame 30 stays.
    uint64_t cutoff = frame_ > kKeepFrames ? frame_ - kKeepFrames : 0;
    if (lines_.size() > kMaxLines) {
        // Keep the newest half when the count runs away within the window.
        std::vector<uint64_t> ages;
        ages.reserve(lines_.size());
        for (const auto& kv : lines_) ages.push_back(kv.second.lastUsed);
        // With 5000 lines this is the stamp at sorted index 2500. Lines sharing that stamp survive
        // the strict comparison below, so more than half may remain.
        auto mid = ages.begin() + static_cast<long>(ages.size() / 2);
        std::nth_element(ages.begin(), mid, ages.end());
        cutoff = std::max(cutoff, *mid);
    }
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (it->second.lastUsed < cutoff) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine

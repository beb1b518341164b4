// Rendered lines of TrueType text for one renderer. A line is drawn once with
// SDL_ttf (white, anti-aliased; the renderer tints it to the label's colour)
// and kept as a texture keyed by (font file, pixel size, text). SDL_ttf draws
// with one face per call, so a label's line reaches here as runs of one face
// each (a label's font or its fallback, see TrueTypeFont) whose textures the
// renderer places on the line's baseline by their `ascent`. Lines no
// longer drawn are dropped after a while, so a score that changes every frame
// does not fill memory. Font files are read through FileUtils. Main thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class TextCache {
public:
    struct Line {
        SDL_Texture* texture = nullptr;  // null: nothing to draw
        int width = 0;                   // pixels
        int height = 0;
        int ascent = 0;  // pixels from the top to the baseline
        uint64_t lastUsed = 0;
    };

    // Frames a line may go undrawn before it is dropped.
    static constexpr uint64_t kKeepFrames = 120;
    // Beyond this many lines the oldest go first, whatever their age.
    static constexpr size_t kMaxLines = 4096;

    explicit TextCache(SDL_Renderer* renderer);  // not owned; must outlive the cache
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The line of `text` in the font file at `pixelSize`; a line with no
    // texture when the text is empty or the font cannot be opened.
    const Line& get(const std::string& fontFile, int pixelSize, const std::string& text);

    // Called once per rendered frame: ages the lines and drops stale ones.
    void endFrame();

    size_t lineCount() const { return lines_.size(); }
    size_t fontCount() const { return fonts_.size(); }
    void clear();

private:
    struct FontFile {
        std::vector<unsigned char> bytes;  // SDL_ttf reads the face from here
        bool missing = false;
    };
    TTF_Font* font(const std::string& fontFile, int pixelSize);
    void evict();

    SDL_Renderer* renderer_;
    bool ttfReady_ = false;
    uint64_t frame_ = 0;
    std::unordered_map<std::string, std::unique_ptr<FontFile>> files_;
    std::unordered_map<std::string, TTF_Font*> fonts_;  // by file + size
    std::unordered_map<std::string, Line> lines_;       // by file + size + text
    std::string key_;                                   // reused look-up key
};

}  // namespace engine

// A bitmap font read from the text form of a `.fnt` descriptor (through
// FileUtils): the common line (line height, base), the pages (picture files,
// relative to the descriptor's folder), one entry per glyph and the kerning
// pairs. Descriptors are read once per resolved file and shared.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Rect.h"

namespace engine {

class BitmapFont {
public:
    struct Glyph {
        Rect source;  // in the page picture, pixels, origin top-left
        float xOffset = 0.0f;
        float yOffset = 0.0f;  // from the line's top down to the glyph's top
        float xAdvance = 0.0f;
        int page = 0;
    };

    // The shared font of a descriptor, or null with one log line when the file
    // is missing or has no `common` line with a positive lineHeight.
    static std::shared_ptr<BitmapFont> load(const std::string& fntFile);
    static void purgeCache();

    // Parses descriptor text; pages resolve against `folder` (with trailing
    // '/', or empty). False for text without a usable `common` line.
    bool parse(const std::string& text, const std::string& folder);

    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }
    const std::string& getFace() const { return face_; }
    // The page picture's file name, empty for an unknown page id.
    std::string getPageFile(int page) const;
    size_t getPageCount() const { return pages_.size(); }
    // Null when the font has no such glyph.
    const Glyph* getGlyph(char32_t codePoint) const;
    size_t getGlyphCount() const { return glyphs_.size(); }
    float getKerning(char32_t first, char32_t second) const;

private:
    std::string face_;
    float lineHeight_ = 0.0f;
    float base_ = 0.0f;
    std::unordered_map<int, std::string> pages_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, float> kernings_;
};

}  // namespace engine

// A TrueType font face read through FileUtils and measured with FreeType.
//
// Faces are loaded once per resolved file and shared; every measurement is
// taken from the face's design units and scaled to the requested pixel size,
// so one cache of advances and kerning pairs serves every size.
//
// Fallback: a face loads "fallback.ttf" from the folder of its own resolved
// file as its fallback face when that file exists (Resources/fonts/arial.ttf
// falls back on Resources/fonts/fallback.ttf, the content pack's CJK and
// Hangul face). A code point the face lacks is measured with the fallback
// when the fallback has it (`faceFor`); one that neither has stays with the
// face and measures as its default glyph (glyph 0). A fallback face has no
// fallback of its own. Whoever draws the text must draw each code point with
// `faceFor` of it, so that drawn and measured widths agree.
//
// Line metrics are the face's own, whatever the fallback: the line height is
// ascender − descender (the face's line gap is not added); the baseline lies
// `ascender` below a line's top. Kerning comes from the 'kern' table of the
// face that measures both neighbours; across two faces it is 0.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class TrueTypeFont {
public:
    // The shared face for a file (search paths apply), or null with one log
    // line when the file is missing or is not a font FreeType can read.
    static std::shared_ptr<TrueTypeFont> load(const std::string& file);
    // Drops every cached face (faces in use stay alive with their users).
    static void purgeCache();
    static size_t getCacheSize();

    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    const std::string& getPath() const { return path_; }

    float getAscender(float pixelSize) const { return static_cast<float>(ascender_) * scale(pixelSize); }
    // Negative below the baseline.
    float getDescender(float pixelSize) const { return static_cast<float>(descender_) * scale(pixelSize); }
    float getLineHeight(float pixelSize) const {
        return static_cast<float>(ascender_ - descender_) * scale(pixelSize);
    }

    // The name of the fallback file looked for beside a face's file.
    static constexpr const char* kFallbackFile = "fallback.ttf";

    // Whether this face itself has a glyph for the code point.
    bool hasGlyph(char32_t codePoint) const { return glyphIndex(codePoint) != 0; }
    // The fallback face, or null when there is none beside this face's file.
    const std::shared_ptr<TrueTypeFont>& getFallback() const { return fallback_; }
    // The face that measures and draws the code point: the fallback when this
    // face lacks it and the fallback has it, else this face.
    const TrueTypeFont& faceFor(char32_t codePoint) const {
        return fallback_ && !hasGlyph(codePoint) && fallback_->hasGlyph(codePoint) ? *fallback_ : *this;
    }

    // The advance of the code point in the face that draws it.
    float getAdvance(char32_t codePoint, float pixelSize) const;
    // The kerning adjustment between two neighbours (usually ≤ 0); 0 when
    // different faces draw them.
    float getKerning(char32_t left, char32_t right, float pixelSize) const;
    // Advances plus kerning of a run of code points.
    float measure(const std::u32string& text, float pixelSize) const;

    // UTF-8 to code points; malformed bytes become U+FFFD.
    static std::u32string decodeUtf8(const std::string& text);
    static std::string encodeUtf8(const std::u32string& text);

private:
    struct FaceHandle;

    TrueTypeFont() = default;

    float scale(float pixelSize) const {
        return unitsPerEm_ > 0 ? pixelSize / static_cast<float>(unitsPerEm_) : 0;
    }
    uint32_t glyphIndex(char32_t codePoint) const;
    int32_t advanceUnits(uint32_t glyph) const;
    float ownAdvance(char32_t codePoint, float pixelSize) const;
    float ownKerning(char32_t left, char32_t right, float pixelSize) const;

    std::string path_;
    std::vector<unsigned char> bytes_;  // FreeType reads the face from here
    std::unique_ptr<FaceHandle> face_;
    int32_t unitsPerEm_ = 0;
    int32_t ascender_ = 0;
    int32_t descender_ = 0;
    bool hasKerning_ = false;
    std::shared_ptr<TrueTypeFont> fallback_;
    mutable std::unordered_map<char32_t, uint32_t> glyphs_;
    mutable std::unordered_map<uint32_t, int32_t> advances_;  // design units by glyph
    mutable std::unordered_map<uint64_t, int32_t> kerning_;   // design units by glyph pair
};

}  // namespace engine

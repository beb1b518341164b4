/*
 * Measures text by mapping a code point to a glyph index, then a glyph to its advance or a glyph
 * pair to its kerning in design units, and scaling to pixels last. load() shares faces through a
 * static map keyed by resolved path, and a face enters it only once FreeType has accepted it. The
 * public measuring calls pick a face with faceFor, then use its own* methods, which ignore the
 * fallback. Const lookups fill mutable maps without a lock. The UTF-8 converters touch no face.
 */
#include "engine/scene/TrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// One FreeType library for all faces; each face keeps it alive, so it is
// released after the last face whatever the order of static destruction.
struct Library {
    FT_Library handle = nullptr;
    Library() {
        // A failed init is kept as a null handle, which load() tests; the library is created once,
        // so init is not retried.
        if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
    }
    ~Library() {
        if (handle) FT_Done_FreeType(handle);
    }
};

std::shared_ptr<Library> library() {
    static std::shared_ptr<Library> lib = std::make_shared<Library>();
    return lib;
}

std::unordered_map<std::string, std::shared_ptr<TrueTypeFont>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<TrueTypeFont>> faces;
    return faces;
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

struct TrueTypeFont::FaceHandle {
    std::shared_ptr<Library> lib;
    FT_Face face = nullptr;
    // The destructor body runs before the members are destroyed, so lib still holds the library
    // while the face is released.
    ~FaceHandle() {
        if (face) FT_Done_Face(face);
    }
};

// Defined here because unique_ptr needs the complete FaceHandle to delete it. Members die in
// reverse order, so face_ goes before bytes_, which FreeType still reads.
TrueTypeFont::~TrueTypeFont() = default;

std::shared_ptr<TrueTypeFont> TrueTypeFont::load(const std::string& file) {
    FileUtils* fu = FileUtils::getInstance();
    const std::string path = fu->fullPathForFilename(file);
    if (path.empty()) {
        log("TrueTypeFont: font file '%s' not found", file.c_str());
        return nullptr;
    }
    auto& faces = cache();
    // Different names that resolve to one path share a face. Failures are not stored, so a later
    // call tries again.
    auto it = faces.find(path);
    if (it != faces.end()) return it->second;

    std::shared_ptr<TrueTypeFont> font(new TrueTypeFont());
    font->path_ = path;
    if (!fu->getContents(path, &font->bytes_) || font->bytes_.empty()) {
        log("TrueTypeFont: cannot read font file '%s'", file.c_str());
        return nullptr;
    }
    font->face_.reset(new FaceHandle());
    font->face_->lib = library();
    // FreeType does not copy the buffer, so bytes_ must stay unchanged for as long as the face
    // lives.
    if (!font->face_->lib->handle ||
        FT_New_Memory_Face(font->face_->lib->handle, font->bytes_.data(),
                           static_cast<FT_Long>(font->bytes_.size()), 0, &font->face_->face) != 0) {
        font->face_->face = nullptr;
        log("TrueTypeFont: '%s' is not a readable font", file.c_str());
        return nullptr;
    }
    FT_Face face = font->face_->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        log("TrueTypeFont: '%s' is not a scalable font", file.c_str());
        return nullptr;
    }
    font->unitsPerEm_ = face->units_per_EM;
    font->ascender_ = face->ascender;
    font->descender_ = face->descender;
    font->hasKerning_ = FT_HAS_KERNING(face);
    faces.emplace(path, font);

    // The fallback sits beside the face's own file; a fallback face has none.
    const size_t slash = path.find_last_of('/');
    // For "fonts/a.ttf" slash is 5: the leaf is "a.ttf" and the first 6 characters, separator
    // included, prefix the fallback name.
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf != kFallbackFile) {
        const std::string fallback =
            (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kFallbackFile;
        // This recursion ends after one level, since the fallback's leaf equals kFallbackFile. If
        // it fails to load, fallback_ stays null and this face is used alone.
        if (fu->isFileExist(fallback)) font->fallback_ = load(fallback);
    }
    return font;
}

void TrueTypeFont::purgeCache() {
    cache().clear();
}

size_t TrueTypeFont::getCacheSize() {
    return cache().size();
}

uint32_t TrueTypeFont::glyphIndex(char32_t codePoint) const {
    auto it = glyphs_.find(codePoint);
    if (it != glyphs_.end()) return it->second;
    const uint32_t index = FT_Get_Char_Index(face_->face, codePoint);
    // A missing glyph is stored as 0 too, so it is looked up just once.
    glyphs_.emplace(codePoint, index);
    return index;
}

int32_t TrueTypeFont::advanceUnits(uint32_t glyph) const {
    auto it = advances_.find(glyph);
    if (it != advances_.end()) return it->second;
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE yields whole design units rather than 16.16 pixels, so the cached number
    // fits every size. A failure is cached as 0.
    if (FT_Get_Advance(face_->face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
    const auto units = static_cast<int32_t>(advance);
    advances_.emplace(glyph, units);
    return units;
}

float TrueTypeFont::ownAdvance(char32_t codePoint, float pixelSize) const {
    // An advance of 1024 in a 2048-unit em at 32 pixels gives 1024 * 32 / 2048 = 16.
    return static_cast<float>(advanceUnits(glyphIndex(codePoint))) * scale(pixelSize);
}

float TrueTypeFont::getAdvance(char32_t codePoint, float pixelSize) const {
    return faceFor(codePoint).ownAdvance(codePoint, pixelSize);
}

float TrueTypeFont::getKerning(char32_t left, char32_t right, float pixelSize) const {
    const TrueTypeFont& face = faceFor(left);
    // Glyph indices have meaning only within one face, so a pair split across two cannot be looked
    // up.
    if (&faceFor(right) != &face) return 0.0f;
    return face.ownKerning(left, right, pixelSize);
}

float TrueTypeFont::ownKerning(char32_t left, char32_t right, float pixelSize) const {
    if (!hasKerning_) return 0.0f;
    const uint32_t a = glyphIndex(left);
    const uint32_t b = glyphIndex(right);
    if (a == 0 || b == 0) return 0.0f;
    // The left glyph fills the high half, so order counts: (3, 5) gives 0x300000005, (5, 3) gives
    // 0x500000003. Without the cast, the shift would be as wide as the type.
    const uint64_t key = (static_cast<uint64_t>(a) << 32) | b;
    auto it = kerning_.find(key);
    int32_t units = 0;
    if (it != kerning_.end()) {
        units = it->second;
    } else {
        FT_Vector delta{0, 0};
        if (FT_Get_Kerning(face_->face, a, b, FT_KERNING_UNSCALED, &delta) == 0) {
            units = static_cast<int32_t>(delta.x);
        }
        kerning_.emplace(key, units);
    }
    return static_cast<float>(units) * scale(pixelSize);
}

float TrueTypeFont::measure(const std::u32string& text, float pixelSize) const {
    float width = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each pair is counted once, with its right-hand member: advances 10 and 12 with kerning
        // -1 measure 21. Empty text measures 0.
        if (i > 0) width += getKerning(text[i - 1], text[i], pixelSize);
        width += getAdvance(text[i], pixelSize);
    }
    return width;
}

std::u32string TrueTypeFont::decodeUtf8(const std::string& text) {
    std::u32string out;
    // Every code point consumes at least one byte, so the output never outgrows this.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        int extra = 0;
        char32_t cp = 0;
        // The smallest code point that needs this sequence length; a lower result is an overlong
        // form, such as C0 80 for 0.
        char32_t min = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
            min = 0x10000;
        } else {
            // A stray continuation byte or a lead of 0xF8 and above costs one replacement and one
            // byte.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra); ++j) {
            // The bounds test must come first, or a sequence cut off by the end would read past
            // it. E2 82 AC builds 0x2, 0x82, then 0x20AC.
            if (i + j >= n || (s[i + j] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (s[i + j] & 0x3F);
        }
        if (j <= static_cast<size_t>(extra)) {
            // Truncated sequence: replace the lead byte, resume at the next one.
            out.push_back(kReplacement);
            // Skips the lead and the continuation bytes already accepted: E2 82 41 stops at j = 2,
            // giving one U+FFFD and then 'A'.
            i += j;
            continue;
        }
        // Here the sequence is complete, so an overlong form, a surrogate or a value out of range
        // becomes one replacement for all its bytes.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string TrueTypeFont::encodeUtf8(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        // Replaced before the length is chosen, so an invalid value is written as EF BF BD.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            // The cap at 0x10FFFF keeps this lead byte at 0xF4 or below.
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace engine

// A bitmap-font descriptor (".fnt" text).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/BitmapFont.h"

// Parses the input into a fresh font and, once accepted, looks up glyphs, kerning pairs and page
// files; the results are ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::BitmapFont font;
    if (font.parse(std::string(reinterpret_cast<const char*>(data), size), "fonts/")) {
        for (char32_t c : {U'0', U'9', U'A', U' ', U'\u00e9'}) {
            font.getGlyph(c);
            font.getKerning(c, U'1');
        }
        font.getPageFile(0);
        // No page has a negative index.
        font.getPageFile(-1);
    }
    return 0;
}

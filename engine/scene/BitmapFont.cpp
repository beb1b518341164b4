/*
 * Loads bitmap font descriptors into lookup tables and shares each parsed font by resolved path.
 * load() resolves the name, asks the cache, and otherwise hands the text to parse(), which splits
 * each line with tokenize() and files it by its tag. Only a font that parsed is cached, so a
 * failed descriptor is read again on the next call. The getters are then plain lookups with a
 * neutral result for anything unknown.
 */
#include "engine/scene/BitmapFont.h"

#include <cstdlib>
#include <sstream>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

std::unordered_map<std::string, std::shared_ptr<BitmapFont>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<BitmapFont>> fonts;
    return fonts;
}

// Puts the first code point in the high 32 bits, so order counts: (65, 86) and (86, 65) are
// different keys.
uint64_t pairKey(char32_t a, char32_t b) {
    return (static_cast<uint64_t>(a) << 32) | b;
}

// One descriptor line: the tag and its key=value pairs (values may be quoted
// and then contain spaces).
struct Line {
    std::string tag;
    std::unordered_map<std::string, std::string> values;

    bool has(const std::string& key) const { return values.count(key) != 0; }
    std::string str(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    long integer(const std::string& key, long def = 0) const {
        auto it = values.find(key);
        if (it == values.end() || it->second.empty()) return def;
        char* end = nullptr;
        // Reads the leading number only: 12px gives 12, while text that doesn't start with a
        // number leaves end at the start and gives def.
        const long v = std::strtol(it->second.c_str(), &end, 10);
        return end == it->second.c_str() ? def : v;
    }
};

// Cuts a line such as char id=65 x=2 into the tag char and the pairs id and x. No spaces may stand
// around the equals sign: in id = 5, id gets an empty value. A carriage return counts as a space,
// so files with CRLF line ends work, as getline leaves it on the line.
Line tokenize(const std::string& text) {
    Line line;
    size_t i = 0;
    const size_t n = text.size();
    auto skipSpaces = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    };
    skipSpaces();
    while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') line.tag.push_back(text[i++]);
    while (true) {
        skipSpaces();
        if (i >= n) break;
        std::string key;
        while (i < n && text[i] != '=' && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
            key.push_back(text[i++]);
        }
        std::string value;
        if (i < n && text[i] == '=') {
            ++i;
            if (i < n && text[i] == '"') {
                ++i;
                while (i < n && text[i] != '"') value.push_back(text[i++]);
                // Steps over the closing quote; if it is missing, the value runs to the end of the
                // line.
                if (i < n) ++i;
            } else {
                while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
                    value.push_back(text[i++]);
            }
        }
        // A stray equals sign gives an empty key, which is dropped; the index has moved past it,
        // so the loop goes on.
        if (!key.empty()) line.values[key] = value;
    }
    return line;
}

}  // namespace

std::shared_ptr<BitmapFont> BitmapFont::load(const std::string& fntFile) {
    FileUtils* fu = FileUtils::getInstance();
    const std::string path = fu->fullPathForFilename(fntFile);
    if (path.empty()) {
        log("BitmapFont: font file '%s' not found", fntFile.c_str());
        return nullptr;
    }
    auto& fonts = cache();
    auto it = fonts.find(path);
    if (it != fonts.end()) return it->second;

    const std::string text = fu->getStringFromFile(path);
    // The folder comes from the name as given. A later load of the same file under another name
    // gets this font with these page paths.
    const size_t slash = fntFile.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : fntFile.substr(0, slash + 1);
    auto font = std::make_shared<BitmapFont>();
    if (!font->parse(text, folder)) {
        log("BitmapFont: '%s' is not a bitmap font descriptor", fntFile.c_str());
        return nullptr;
    }
    fonts.emplace(path, font);
    return font;
}

void BitmapFont::purgeCache() {
    // Fonts still held elsewhere live on through their shared pointers; the next load() parses
    // anew.
    cache().clear();
}

// Nothing is cleared first, so a second call on the same font adds to its tables and overwrites
// equal keys.
bool BitmapFont::parse(const std::string& text, const std::string& folder) {
    bool haveCommon = false;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        const Line line = tokenize(raw);
        if (line.tag == "info") {
            face_ = line.str("face");
        } else if (line.tag == "common") {
            lineHeight_ = static_cast<float>(line.integer("lineHeight"));
            base_ = static_cast<float>(line.integer("base"));
            haveCommon = lineHeight_ > 0.0f;
        } else if (line.tag == "page") {
            const std::string file = line.str("file");
            if (line.has("id") && !file.empty()) pages_[static_cast<int>(line.integer("id"))] = folder + file;
        } else if (line.tag == "char") {
            const long id = line.integer("id", -1);
            // Skips a missing or negative id and anything above 0x10FFFF, the last Unicode code
            // point.
            if (id < 0 || id > 0x10FFFF) continue;
            Glyph g;
            g.source =
                Rect(static_cast<float>(line.integer("x")), static_cast<float>(line.integer("y")),
                     static_cast<float>(line.integer("width")), static_cast<float>(line.integer("height")));
            g.xOffset = static_cast<float>(line.integer("xoffset"));
            g.yOffset = static_cast<float>(line.integer("yoffset"));
            g.xAdvance = static_cast<float>(line.integer("xadvance"));
            g.page = static_cast<int>(line.integer("page"));
            glyphs_[static_cast<char32_t>(id)] = g;
        } else if (line.tag == "kerning") {
            const long first = line.integer("first", -1);
            const long second = line.integer("second", -1);
            if (first < 0 || second < 0) continue;
            kernings_[pairKey(static_cast<char32_t>(first), static_cast<char32_t>(second))] =
                static_cast<float>(line.integer("amount"));
        }
    }
    return haveCommon;
}

std::string BitmapFont::getPageFile(int page) const {
    auto it = pages_.find(page);
    return it == pages_.end() ? std::string() : it->second;
}

const BitmapFont::Glyph* BitmapFont::getGlyph(char32_t codePoint) const {
    auto it = glyphs_.find(codePoint);
    // Points into the font's own table, so the font must outlive the result.
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BitmapFont::getKerning(char32_t first, char32_t second) const {
    auto it = kernings_.find(pairKey(first, second));
    return it == kernings_.end() ? 0.0f : it->second;
}

}  // namespace engine

/*
 * Turns a string and a bitmap font into positioned glyph quads and a content size. The setters
 * store their value and call layout(), which rebuilds everything from text_, font_ and alignment_.
 * Layout takes two passes because a line's shift depends on the widest line and its height on the
 * line count, both known only once the whole text has been walked.
 */
#include "engine/scene/LabelBMFont.h"

#include <algorithm>

#include "engine/base/Factory.h"
#include "engine/base/Log.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/TrueTypeFont.h"

namespace engine {

LabelBMFont::LabelBMFont() = default;
LabelBMFont::~LabelBMFont() = default;

LabelBMFont* LabelBMFont::create() {
    return Factory::create<LabelBMFont>();
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile,
                                 TextHAlignment alignment) {
    return Factory::create<LabelBMFont>(
        [&](LabelBMFont& l) { return l.initWithString(text, fntFile, alignment); });
}

bool LabelBMFont::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile,
                                 TextHAlignment alignment) {
    if (!init()) return false;
    // While batching_ is set, the layout() inside setFntFile() returns at once. The explicit call
    // below then lays out once, even if setFntFile() returned early.
    batching_ = true;
    text_ = text;
    alignment_ = alignment;
    setFntFile(fntFile);
    batching_ = false;
    layout();
    return true;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void LabelBMFont::setFntFile(const std::string& fntFile) {
    // An unchanged name is skipped only if its font loaded, so setting the same name again after a
    // failed load tries once more.
    if (fntFile == fntFile_ && (font_ || fntFile.empty())) return;
    fntFile_ = fntFile;
    font_ = fntFile.empty() ? nullptr : BitmapFont::load(fntFile);
    layout();
}

void LabelBMFont::setAlignment(TextHAlignment alignment) {
    alignment_ = alignment;
    layout();
}

void LabelBMFont::layout() {
    if (batching_) return;
    quads_.clear();
    lineCount_ = 0;
    if (!font_) {
        setContentSize(Size::ZERO);
        return;
    }
    const std::u32string text = TrueTypeFont::decodeUtf8(text_);
    if (text.empty()) {
        setContentSize(Size::ZERO);
        return;
    }

    // Pen positions per line first (x from the line's left end, y from the
    // label's top down); alignment and the flip to y-up follow.
    struct Placed {
        size_t quad;
        size_t line;
    };
    std::vector<Placed> placed;
    // Starts with one line, and each '\n' adds another, so "a\n" counts as two lines, the second
    // with width 0.
    std::vector<float> lineWidths(1, 0.0f);
    size_t missing = 0;
    char32_t firstMissing = 0;
    char32_t prev = 0;
    for (char32_t c : text) {
        if (c == U'\n') {
            lineWidths.push_back(0.0f);
            // Kerning must not reach across a line break; 0 means there is no left neighbour.
            prev = 0;
            continue;
        }
        if (c == U'\r') continue;
        const BitmapFont::Glyph* g = font_->getGlyph(c);
        // A missing glyph leaves both the pen and prev alone, so its neighbours close up and are
        // kerned as a pair.
        if (!g) {
            if (missing++ == 0) firstMissing = c;
            continue;
        }
        // The pen is the line's width entry itself, so after the last glyph it holds the full
        // advance sum.
        float& pen = lineWidths.back();
        if (prev) pen += font_->getKerning(prev, c);
        BitmapGlyphQuad q;
        q.pageFile = font_->getPageFile(g->page);
        q.source = g->source;
        q.codePoint = c;
        q.destination = Rect(pen + g->xOffset, g->yOffset, g->source.size.width, g->source.size.height);
        placed.push_back({quads_.size(), lineWidths.size() - 1});
        quads_.push_back(std::move(q));
        pen += g->xAdvance;
        prev = c;
    }
    if (missing > 0) {
        log("LabelBMFont: '%s' has no glyph for U+%04X (%zu missing in \"%s\")", fntFile_.c_str(),
            static_cast<unsigned>(firstMissing), missing, text_.c_str());
    }

    lineCount_ = lineWidths.size();
    const float lineHeight = font_->getLineHeight();
    const float width = *std::max_element(lineWidths.begin(), lineWidths.end());
    const float height = lineHeight * static_cast<float>(lineCount_);
    for (const Placed& p : placed) {
        BitmapGlyphQuad& q = quads_[p.quad];
        float shift = 0.0f;
        if (alignment_ == TextHAlignment::CENTER) shift = (width - lineWidths[p.line]) * 0.5f;
        if (alignment_ == TextHAlignment::RIGHT) shift = width - lineWidths[p.line];
        const float lineTop = height - lineHeight * static_cast<float>(p.line);
        const float top = lineTop - q.destination.origin.y;
        q.destination.origin = Vec2(q.destination.origin.x + shift, top - q.destination.size.height);
    }
    setContentSize(Size(width, height));
}

}  // namespace engine

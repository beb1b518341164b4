#include "engine/scene/Label.h"

#include <algorithm>

#include "engine/base/Factory.h"
#include "engine/scene/TrueTypeFont.h"

namespace engine {
namespace {

// Room for rounding when a line is exactly as wide as the box.
constexpr float kFitTolerance = 1e-3f;

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

// Chinese and Japanese text has no spaces: a line may break between any two
// of these characters (Korean breaks at its spaces, like Latin text).
bool breaksAround(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF) ||  // CJK radicals
           (c >= 0x3000 && c <= 0x30FF) ||  // CJK punctuation, kana
           (c >= 0x3400 && c <= 0x4DBF) ||  // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK ideographs
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFF00 && c <= 0xFF60) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographs
}

// Closing punctuation, small kana and marks that must not start a line.
bool noBreakBefore(char32_t c) {
    static const std::u32string kClosing =
        U"、。，．：；！？）」』】〉》〕〗〙〛｝］’”〟"  // closing punctuation
        U"ー々ゝゞヽヾ・゛゜"                            // marks
        U"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"  // small kana
        U",.:;!?)]}%";
    return kClosing.find(c) != std::u32string::npos;
}

// Opening brackets that must not end a line.
bool noBreakAfter(char32_t c) {
    static const std::u32string kOpening = U"（「『【〈《〔〖〘〚｛［‘“〝([{";
    return kOpening.find(c) != std::u32string::npos;
}

// Whether a line may break between `a` and `b` without a space.
bool breakBetween(char32_t a, char32_t b) {
    if (isSpace(a) || isSpace(b)) return false;  // spaces are breaks of their own
    if (!breaksAround(a) && !breaksAround(b)) return false;
    return !noBreakBefore(b) && !noBreakAfter(a);
}

}  // namespace

Label::Label() = default;
Label::~Label() = default;

Label* Label::create() {
    return Factory::create<Label>();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return Factory::create<Label>([&](Label& l) {
        return l.initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment);
    });
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!init()) return false;
    batching_ = true;
    setString(text);
    setFontSize(fontSize);
    setDimensions(dimensions);
    setAlignment(hAlignment, vAlignment);
    setFontName(fontFile);
    batching_ = false;
    layout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void Label::setFontName(const std::string& fontFile) {
    if (fontFile == fontName_ && (font_ || fontFile.empty())) return;
    fontName_ = fontFile;
    font_ = fontFile.empty() ? nullptr : TrueTypeFont::load(fontFile);
    layout();
}

void Label::setFontSize(float size) {
    fontSize_ = std::max(0.0f, size);
    layout();
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    layout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    hAlignment_ = alignment;
    layout();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    vAlignment_ = alignment;
    layout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlignment_ = h;
    vAlignment_ = v;
    layout();
}

void Label::wrapParagraph(const std::u32string& p, float maxWidth, std::vector<std::u32string>* out) const {
    const size_t n = p.size();
    size_t start = 0;
    while (true) {
        // Take characters while they fit; the first one always goes in, so
        // every line makes progress even in a box narrower than one glyph.
        // `lastBreak` is the last place the line may end: a space, or a
        // break between two characters.
        float width = 0.0f;
        size_t i = start;
        size_t lastBreak = std::u32string::npos;
        for (; i < n; ++i) {
            float advance = font_->getAdvance(p[i], fontSize_);
            if (i > start) advance += font_->getKerning(p[i - 1], p[i], fontSize_);
            if (i > start && !isSpace(p[i]) && width + advance > maxWidth + kFitTolerance) break;
            if (isSpace(p[i]) || (i > start && breakBetween(p[i - 1], p[i]))) lastBreak = i;
            width += advance;
        }
        if (i >= n) {
            out->push_back(p.substr(start));
            return;
        }
        // p[i] overflows. Break before it where that is allowed, else at the
        // last break that has a word before it, else between characters.
        size_t end = i;
        if (!breakBetween(p[i - 1], p[i]) && lastBreak != std::u32string::npos) {
            size_t wordEnd = lastBreak;
            while (wordEnd > start && isSpace(p[wordEnd - 1])) --wordEnd;
            if (wordEnd > start) end = lastBreak;
        }
        size_t trimmed = end;
        while (trimmed > start && isSpace(p[trimmed - 1])) --trimmed;
        out->push_back(p.substr(start, trimmed - start));
        start = end;
        while (start < n && isSpace(p[start])) ++start;
        if (start >= n) return;
    }
}

std::vector<LabelRun> Label::splitRuns(const std::u32string& line) const {
    std::vector<LabelRun> runs;
    const std::shared_ptr<TrueTypeFont>& fallback = font_->getFallback();
    float x = 0.0f;
    size_t from = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
        const bool own = i < line.size() && &font_->faceFor(line[i]) == font_.get();
        const bool ownRun = from < line.size() && &font_->faceFor(line[from]) == font_.get();
        if (i < line.size() && (i == from || own == ownRun)) continue;
        if (i == from) break;  // empty line
        LabelRun run;
        const std::u32string part = line.substr(from, i - from);
        run.text = TrueTypeFont::encodeUtf8(part);
        run.font = ownRun ? font_ : fallback;
        run.x = x;
        run.width = font_->measure(part, fontSize_);
        x += run.width;  // no kerning across two faces
        runs.push_back(std::move(run));
        from = i;
    }
    return runs;
}

void Label::layout() {
    if (batching_) return;
    lines_.clear();
    if (!font_) {
        lineHeight_ = 0.0f;
        setContentSize(Size::ZERO);
        return;
    }
    lineHeight_ = font_->getLineHeight(fontSize_);

    // Paragraphs at '\n' ("\r\n" counts as one break).
    std::vector<std::u32string> texts;
    if (!text_.empty()) {
        const std::u32string all = TrueTypeFont::decodeUtf8(text_);
        size_t from = 0;
        while (true) {
            size_t nl = all.find(U'\n', from);
            std::u32string paragraph = all.substr(from, nl == std::u32string::npos ? nl : nl - from);
            if (!paragraph.empty() && paragraph.back() == U'\r') paragraph.pop_back();
            if (dimensions_.width > 0.0f && !paragraph.empty()) {
                wrapParagraph(paragraph, dimensions_.width, &texts);
            } else {
                texts.push_back(std::move(paragraph));
            }
            if (nl == std::u32string::npos) break;
            from = nl + 1;
        }
    }

    float widest = 0.0f;
    std::vector<float> widths;
    widths.reserve(texts.size());
    for (const std::u32string& t : texts) {
        widths.push_back(font_->measure(t, fontSize_));
        widest = std::max(widest, widths.back());
    }
    const float textHeight = lineHeight_ * static_cast<float>(texts.size());
    const Size size(dimensions_.width > 0.0f ? dimensions_.width : widest,
                    dimensions_.height > 0.0f ? dimensions_.height : textHeight);

    float top = size.height;  // top of the block of lines
    if (vAlignment_ == TextVAlignment::CENTER) top = size.height - (size.height - textHeight) * 0.5f;
    if (vAlignment_ == TextVAlignment::BOTTOM) top = textHeight;
    const float ascender = font_->getAscender(fontSize_);

    lines_.reserve(texts.size());
    for (size_t k = 0; k < texts.size(); ++k) {
        LabelLine line;
        line.text = TrueTypeFont::encodeUtf8(texts[k]);
        line.width = widths[k];
        if (hAlignment_ == TextHAlignment::CENTER) line.x = (size.width - line.width) * 0.5f;
        if (hAlignment_ == TextHAlignment::RIGHT) line.x = size.width - line.width;
        line.baseline = top - lineHeight_ * static_cast<float>(k) - ascender;
        line.runs = splitRuns(texts[k]);
        lines_.push_back(std::move(line));
    }
    setContentSize(size);
}

}  // namespace engine

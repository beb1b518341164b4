// A text label drawn with a TrueType font file ("fonts/arial.ttf", read
// through FileUtils so search paths apply).
//
// Layout: the text (UTF-8) splits into lines at '\n'. With a box width, each
// line also wraps to fit the box: at spaces, and between Chinese and Japanese
// characters (not before closing punctuation or after an opening bracket);
// a word wider than the box breaks between characters; the spaces at a wrap
// are dropped. Content size: the box where it is given, otherwise the widest
// line's advance sum (kerning included) by line count × line height
// (ascender − descender, see TrueTypeFont). Lines are aligned horizontally in
// the content width and the block of lines vertically in the content height.
//
// Characters the font lacks are measured with its fallback face (see
// TrueTypeFont); each line is cut into runs of one face, placed where the
// measurement puts them, so whoever draws a run with its face on the line's
// baseline draws the text exactly as wide as it was measured.
//
// Every setter re-lays the text out at once, so the content size is always
// current. A missing or unreadable font file logs one line and gives an empty
// (0 × 0) label that keeps its text. The anchor is the centre.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color4B.h"
#include "engine/scene/Node.h"

namespace engine {

class TrueTypeFont;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// A stretch of a line drawn by one face.
struct LabelRun {
    std::string text;                    // UTF-8
    std::shared_ptr<TrueTypeFont> font;  // the label's font or its fallback
    float x = 0.0f;                      // left end, from the line's left end
    float width = 0.0f;                  // advance sum with kerning
};

// One laid-out line, in the label's node space (origin bottom-left, y up).
struct LabelLine {
    std::string text;            // UTF-8, without the '\n' and the spaces dropped at a wrap
    float width = 0.0f;          // advance sum with kerning
    float x = 0.0f;              // left end of the line after alignment
    float baseline = 0.0f;       // y of the line's baseline
    std::vector<LabelRun> runs;  // the line's text, face by face, left to right
};

class Label : public Node {
public:
    // Zero dimensions: no box (the size follows the text).
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // No text and no font yet.
    static Label* create();

    bool init() override;
    virtual bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                             const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    // The font file; an empty name means no font (an empty label).
    void setFontName(const std::string& fontFile);
    const std::string& getFontName() const { return fontName_; }
    // Pixel (point) size of the font; negative sizes count as 0.
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    // The same settings under the names the game's label classes use.
    void setSystemFontName(const std::string& fontFile) { setFontName(fontFile); }
    const std::string& getSystemFontName() const { return fontName_; }
    void setSystemFontSize(float size) { setFontSize(size); }
    float getSystemFontSize() const { return fontSize_; }

    // The box; 0 in a direction means unbounded in that direction.
    void setDimensions(float width, float height);
    void setDimensions(const Size& dimensions) { setDimensions(dimensions.width, dimensions.height); }
    const Size& getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    void setHeight(float height) { setDimensions(dimensions_.width, height); }

    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }
    void setAlignment(TextHAlignment h, TextVAlignment v);

    // The colour of the glyphs (the node colour and opacity tint on top).
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }

    // For the renderer.
    const std::vector<LabelLine>& getLines() const { return lines_; }
    size_t getStringNumLines() const { return lines_.size(); }
    float getLineHeight() const { return lineHeight_; }
    // The loaded face, or null when the font is missing or unreadable.
    const std::shared_ptr<TrueTypeFont>& getFont() const { return font_; }

    std::string inspectText() const override { return text_; }

    ~Label() override;

protected:
    friend class Factory;
    Label();

private:
    void layout();
    void wrapParagraph(const std::u32string& paragraph, float maxWidth,
                       std::vector<std::u32string>* out) const;
    std::vector<LabelRun> splitRuns(const std::u32string& line) const;

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12.0f;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    Color4B textColor_ = Color4B::WHITE;

    std::shared_ptr<TrueTypeFont> font_;
    std::vector<LabelLine> lines_;
    float lineHeight_ = 0.0f;
    bool batching_ = false;  // init sets several properties, then lays out once
};

}  // namespace engine

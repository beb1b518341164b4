// A text label drawn from a bitmap font (`.fnt` descriptor and its page
// pictures, see BitmapFont).
//
// Layout: lines at '\n'; along a line each glyph advances the pen by its
// xadvance plus the kerning with its left neighbour. Content size: the
// widest line's advance by line count × lineHeight. Lines are aligned in the
// content width. A code point the font lacks is left out and logged (once per
// setString); a missing or malformed descriptor logs one line and gives an
// empty (0 × 0) label that keeps its text. The anchor is the centre.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace engine {

class BitmapFont;

// One glyph to draw: the part of a page picture and where it goes in the
// label's node space (origin bottom-left, y up).
struct BitmapGlyphQuad {
    std::string pageFile;
    Rect source;       // in the page picture, pixels, origin top-left
    Rect destination;  // in the label, points
    char32_t codePoint = 0;
};

class LabelBMFont : public Node {
public:
    static LabelBMFont* create(const std::string& text, const std::string& fntFile,
                               TextHAlignment alignment = TextHAlignment::LEFT);
    static LabelBMFont* create();  // no font, no text

    bool init() override;
    virtual bool initWithString(const std::string& text, const std::string& fntFile,
                                TextHAlignment alignment);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return fntFile_; }

    void setAlignment(TextHAlignment alignment);
    TextHAlignment getAlignment() const { return alignment_; }

    // For the renderer.
    const std::vector<BitmapGlyphQuad>& getQuads() const { return quads_; }
    size_t getStringNumLines() const { return lineCount_; }
    const std::shared_ptr<BitmapFont>& getFont() const { return font_; }

    std::string inspectText() const override { return text_; }

    ~LabelBMFont() override;

protected:
    friend class Factory;
    LabelBMFont();

private:
    void layout();

    std::string text_;
    std::string fntFile_;
    TextHAlignment alignment_ = TextHAlignment::LEFT;
    std::shared_ptr<BitmapFont> font_;
    std::vector<BitmapGlyphQuad> quads_;
    size_t lineCount_ = 0;
    bool batching_ = false;
};

}  // namespace engine

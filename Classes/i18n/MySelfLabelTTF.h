// A text label for texts that are not translated (numbers, percentages,
// composed strings), in the language font. It ignores language changes.
#pragma once

#include <string>

#include "engine/base/Color3B.h"
#include "engine/base/Size.h"
#include "engine/scene/Label.h"

class MySelfLabelTTF : public engine::Label {
public:
    static MySelfLabelTTF* create(const std::string& text, float fontSize, const engine::Size& dimensions,
                                  engine::TextHAlignment hAlignment, engine::TextVAlignment vAlignment);
    // No box, left and top alignment, the given colour.
    static MySelfLabelTTF* create(const std::string& text, float fontSize, const engine::Color3B& color);

    // Sets the text, the font size, the box, the alignment and the font, in
    // that order.
    virtual bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                                const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                engine::TextVAlignment vAlignment);

    // Shows the text as given.
    void updateView(const std::string& text) { setString(text); }

protected:
    MySelfLabelTTF() = default;
};

// A text label for texts that are not translated (numbers, percentages,
// composed strings), in the language font. It ignores language changes.
#pragma once

#include <string>

#include "Classes/i18n/LanguageFontLabel.h"

class MySelfLabelTTF : public LanguageFontLabel {
public:
    static MySelfLabelTTF* create(const std::string& text, float fontSize, const engine::Size& dimensions,
                                  engine::TextHAlignment hAlignment, engine::TextVAlignment vAlignment);
    // No box, left and top alignment, the given colour.
    static MySelfLabelTTF* create(const std::string& text, float fontSize, const engine::Color3B& color);

    // Shows the text as given.
    void updateView(const std::string& text) { setString(text); }

protected:
    friend class engine::Factory;
    MySelfLabelTTF() = default;
};

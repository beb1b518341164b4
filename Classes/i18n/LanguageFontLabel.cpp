#include "Classes/i18n/LanguageFontLabel.h"

bool LanguageFontLabel::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                                       const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                       engine::TextVAlignment vAlignment) {
    // The engine label sets text, size, box, alignment and font in this order.
    return initWithTTF(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
}

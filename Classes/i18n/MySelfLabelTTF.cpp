/*
 * Both overloads build the label through createInLanguageFont; the colour one calls the other with
 * a zero size and passes the result to withColor.
 */
#include "Classes/i18n/MySelfLabelTTF.h"

MySelfLabelTTF* MySelfLabelTTF::create(const std::string& text, float fontSize,
                                       const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                       engine::TextVAlignment vAlignment) {
    // The callback ignores the label it is handed and returns the text unchanged.
    return createInLanguageFont<MySelfLabelTTF>(fontSize, dimensions, hAlignment, vAlignment,
                                                [&](MySelfLabelTTF&) { return text; });
}

MySelfLabelTTF* MySelfLabelTTF::create(const std::string& text, float fontSize,
                                       const engine::Color3B& color) {
    return withColor(
        create(text, fontSize, engine::Size::ZERO, engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP),
        color);
}

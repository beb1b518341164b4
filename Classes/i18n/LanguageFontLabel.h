// The common part of the game's two text labels: an engine label set up in
// the current language font, and the factory shapes both label kinds share.
#pragma once

#include <string>

#include "Classes/i18n/MultiLanguageManager.h"
#include "engine/base/Color3B.h"
#include "engine/base/Factory.h"
#include "engine/base/Size.h"
#include "engine/scene/Label.h"

class LanguageFontLabel : public engine::Label {
public:
    // Sets the text, the font size, the box, the alignment and the font, in
    // that order.
    virtual bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                                const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                engine::TextVAlignment vAlignment);

protected:
    LanguageFontLabel() = default;

    // An autoreleased T showing the text that `textOf(label)` answers, in the
    // language font; null when the label cannot be set up.
    template <class T, class TextOf>
    static T* createInLanguageFont(float fontSize, const engine::Size& dimensions,
                                   engine::TextHAlignment hAlignment, engine::TextVAlignment vAlignment,
                                   TextOf&& textOf) {
        return engine::Factory::create<T>([&](T& label) {
            return label.initWithString(textOf(label), MultiLanguageManager::getInstance()->getLanguageFont(),
                                        fontSize, dimensions, hAlignment, vAlignment);
        });
    }

    // `label` (when there is one) in `color`: the tail of the factories that
    // take a colour in place of a box and an alignment.
    template <class T>
    static T* withColor(T* label, const engine::Color3B& color) {
        if (label != nullptr) label->setColor(color);
        return label;
    }
};

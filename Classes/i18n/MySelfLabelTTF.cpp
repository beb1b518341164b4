#include "Classes/i18n/MySelfLabelTTF.h"

#include "Classes/i18n/MultiLanguageManager.h"

MySelfLabelTTF* MySelfLabelTTF::create(const std::string& text, float fontSize,
                                       const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                       engine::TextVAlignment vAlignment) {
    auto* label = new MySelfLabelTTF();
    if (!label->initWithString(text, MultiLanguageManager::getInstance()->getLanguageFont(), fontSize,
                               dimensions, hAlignment, vAlignment)) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

MySelfLabelTTF* MySelfLabelTTF::create(const std::string& text, float fontSize,
                                       const engine::Color3B& color) {
    MySelfLabelTTF* label =
        create(text, fontSize, engine::Size::ZERO, engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    if (label != nullptr) label->setColor(color);
    return label;
}

bool MySelfLabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                                    const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                    engine::TextVAlignment vAlignment) {
    // The engine label sets text, size, box, alignment and font in this order.
    return initWithTTF(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
}

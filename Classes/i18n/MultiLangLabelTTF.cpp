#include "Classes/i18n/MultiLangLabelTTF.h"

#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "engine/runtime/NotificationCenter.h"

MultiLangLabelTTF::MultiLangLabelTTF() {
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref*) { onLanguageChanged(); }, MultiLanguageManager::kNotifyLanguage);
}

MultiLangLabelTTF::~MultiLangLabelTTF() {
    engine::NotificationCenter::getInstance()->removeObserver(this, MultiLanguageManager::kNotifyLanguage);
}

MultiLangLabelTTF* MultiLangLabelTTF::create(const std::string& key, float fontSize,
                                             const engine::Size& dimensions,
                                             engine::TextHAlignment hAlignment,
                                             engine::TextVAlignment vAlignment) {
    auto* label = new MultiLangLabelTTF();
    label->localStringKey_ = key;
    if (!label->initWithString(MultiLanguageManagerLabel::getInstance()->getNewString(key),
                               MultiLanguageManager::getInstance()->getLanguageFont(), fontSize, dimensions,
                               hAlignment, vAlignment)) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

MultiLangLabelTTF* MultiLangLabelTTF::create(const std::string& key, float fontSize,
                                             const engine::Color3B& color) {
    MultiLangLabelTTF* label =
        create(key, fontSize, engine::Size::ZERO, engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    if (label != nullptr) label->setColor(color);
    return label;
}

bool MultiLangLabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                                       const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                       engine::TextVAlignment vAlignment) {
    // The engine label sets text, size, box, alignment and font in this order.
    return initWithTTF(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
}

void MultiLangLabelTTF::updateView(const std::string& key) {
    localStringKey_ = key;
    setString(MultiLanguageManagerLabel::getInstance()->getNewString(key));
}

void MultiLangLabelTTF::onLanguageChanged() {
    setString(MultiLanguageManagerLabel::getInstance()->getNewString(localStringKey_));
}

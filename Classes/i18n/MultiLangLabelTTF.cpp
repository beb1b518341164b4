/*
 * Keeps a label's text in step with the chosen language by remembering the key rather than only
 * the translated text. Creation stores the key and shows its translation; each language
 * notification looks the same key up again. The observer lives exactly as long as the label.
 */
#include "Classes/i18n/MultiLangLabelTTF.h"

#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "engine/runtime/NotificationCenter.h"

MultiLangLabelTTF::MultiLangLabelTTF() {
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref*) { onLanguageChanged(); }, MultiLanguageManager::kNotifyLanguage);
}

MultiLangLabelTTF::~MultiLangLabelTTF() {
    // The observer's lambda captures this, so it must be gone before the label's memory is.
    engine::NotificationCenter::getInstance()->removeObserver(this, MultiLanguageManager::kNotifyLanguage);
}

MultiLangLabelTTF* MultiLangLabelTTF::create(const std::string& key, float fontSize,
                                             const engine::Size& dimensions,
                                             engine::TextHAlignment hAlignment,
                                             engine::TextVAlignment vAlignment) {
    return createInLanguageFont<MultiLangLabelTTF>(
        fontSize, dimensions, hAlignment, vAlignment, [&](MultiLangLabelTTF& label) {
            // Stored during setup, so that a later language change has a key to look up.
            label.localStringKey_ = key;
            return MultiLanguageManagerLabel::getInstance()->getNewString(key);
        });
}

MultiLangLabelTTF* MultiLangLabelTTF::create(const std::string& key, float fontSize,
                                             const engine::Color3B& color) {
    return withColor(
        create(key, fontSize, engine::Size::ZERO, engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP),
        color);
}

void MultiLangLabelTTF::updateView(const std::string& key) {
    localStringKey_ = key;
    setString(MultiLanguageManagerLabel::getInstance()->getNewString(key));
}

void MultiLangLabelTTF::onLanguageChanged() {
    // changeLanguage() posts only after loadLanguage() returns, so the current language type is
    // already the new one here.
    setString(MultiLanguageManagerLabel::getInstance()->getNewString(localStringKey_));
}

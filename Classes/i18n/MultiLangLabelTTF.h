// A text label that shows the translation of a key from the label table and
// shows it again, in the new language, on every "notify_language" while the
// label exists (on the stage or not). Font: the language font.
#pragma once

#include <string>

#include "Classes/i18n/LanguageFontLabel.h"

class MultiLangLabelTTF : public LanguageFontLabel {
public:
    static MultiLangLabelTTF* create(const std::string& key, float fontSize, const engine::Size& dimensions,
                                     engine::TextHAlignment hAlignment, engine::TextVAlignment vAlignment);
    // No box, left and top alignment, the given colour.
    static MultiLangLabelTTF* create(const std::string& key, float fontSize, const engine::Color3B& color);

    // Takes a new key and shows its translation.
    void updateView(const std::string& key);

    virtual const std::string& getLocalStringKey() const { return localStringKey_; }
    virtual void setLocalStringKey(const std::string& key) { localStringKey_ = key; }

    ~MultiLangLabelTTF() override;

protected:
    friend class engine::Factory;
    MultiLangLabelTTF();

private:
    void onLanguageChanged();

    std::string localStringKey_;
};

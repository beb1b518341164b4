// A short self-removing message bubble (the "coming soon" notice): a
// nine-slice panel with a localized text that fades in while rising, stays,
// and fades out while rising again; the dialog removes itself three fade
// times after setNodeString.
#pragma once

#include <string>

#include "engine/base/Rect.h"
#include "engine/scene/Layer.h"

namespace engine {
class Factory;
class Node;
}  // namespace engine

class MultiLangLabelTTF;

class TextDialog : public engine::Layer {
public:
    // Width of the text box; the height follows the text.
    static constexpr float kTextWidth = 430.0f;

    static TextDialog* create();

    // Background picture (nine-slice with `capInsets`, the centre rectangle
    // in picture pixels from the top-left), text key, rise distance, font
    // size, fade and stay times in seconds, extra panel width and height
    // around the text, alignment (1 left, otherwise centred). Shows the
    // bubble at the window centre lowered by `rise`; a second call replaces
    // the first bubble.
    void setNodeString(const std::string& background, const std::string& key, float rise, float fontSize,
                       float fade, float stay, const engine::Rect& capInsets, float padWidth, float padHeight,
                       int align);

    // The panel (a nine-slice sprite, or a plain node when the background
    // picture is missing) and its text; null before setNodeString.
    engine::Node* getPanel() const { return panel_; }
    MultiLangLabelTTF* getLabel() const { return label_; }

protected:
    friend class engine::Factory;
    TextDialog() = default;

private:
    engine::Node* panel_ = nullptr;       // a child
    MultiLangLabelTTF* label_ = nullptr;  // a child of the panel
};

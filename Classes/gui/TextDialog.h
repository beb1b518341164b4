// A short self-removing message bubble (the "coming soon" notice).
//
// Minimal version: it shows nothing yet and only removes itself three fade
// times after setNodeString, as the finished bubble does; the panel, the
// localized label and the fade and rise animations come with the rest of the
// toolkit's overlays.
#pragma once

#include <string>

#include "engine/base/Rect.h"
#include "engine/scene/Layer.h"

class TextDialog : public engine::Layer {
public:
    static TextDialog* create();

    // Background picture (nine-slice with `capInsets`), text key, rise
    // distance, font size, fade and stay times in seconds, extra panel width
    // and height, alignment (1 left, otherwise centred).
    void setNodeString(const std::string& background, const std::string& key, float rise, float fontSize,
                       float fade, float stay, const engine::Rect& capInsets, float padWidth, float padHeight,
                       int align);

protected:
    TextDialog() = default;
};

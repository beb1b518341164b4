// A layer filled with one colour at an opacity; full-window unless sized.
#pragma once

#include "engine/base/Color4B.h"
#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    static LayerColor* create();  // transparent black
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);

    Color4B getColor4B() const { return Color4B(getColor(), getOpacity()); }

protected:
    friend class Factory;
    LayerColor() = default;
};

}  // namespace engine

/*
 * Keeps the fill colour as the node's own colour and opacity, with the window size as the default
 * size. The shorter create() overload and init() supply defaults and lead to initWithColor().
 */
#include "engine/scene/LayerColor.h"

#include "engine/base/Factory.h"
#include "engine/runtime/Director.h"

namespace engine {

LayerColor* LayerColor::create() {
    return Factory::create<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return Factory::create<LayerColor>([&](LayerColor& l) { return l.initWithColor(color, width, height); });
}

bool LayerColor::init() {
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(color.rgb());
    setOpacity(color.a);
    // Must follow Layer::init(), which sizes the layer to the window and would otherwise overwrite
    // the requested size.
    setContentSize(Size(width, height));
    return true;
}

}  // namespace engine

/*
 * Turns the view's frame size into a design resolution of the same aspect, plus the scales for
 * layouts and backgrounds. initData computes and stores the results, and adpativeScreen passes the
 * stored size to the view. Once the singleton exists, a changed frame or design device size
 * therefore needs initData and then adpativeScreen.
 */
#include "Classes/app/GameConfig.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"

namespace {

engine::Size g_designDeviceSize(720.0f, 1280.0f);

}  // namespace

GameConfig* GameConfig::getInstance() {
    // initData runs inside the static's initialiser, so nothing it calls may come back to
    // getInstance(): re-entering the initialisation is undefined behaviour.
    static GameConfig* instance = [] {
        auto* config = new GameConfig();
        config->initData();
        return config;
    }();
    return instance;
}

void GameConfig::setDesignDeviceSize(const engine::Size& size) {
    // Zero or negative sides are refused because initData divides by both; the previous size
    // stays.
    if (size.width <= 0.0f || size.height <= 0.0f) {
        engine::log("GameConfig: design device size %.0f x %.0f ignored", size.width, size.height);
        return;
    }
    g_designDeviceSize = size;
}

const engine::Size& GameConfig::getDesignDeviceSize() {
    return g_designDeviceSize;
}

void GameConfig::adpativeScreen() {
    engine::View* view = engine::Director::getInstance()->getView();
    if (view == nullptr) return;
    const engine::Size size = getInstance()->getDesignResolutionSize();
    view->setDesignResolutionSize(size.width, size.height, engine::ResolutionPolicy::SHOW_ALL);
}

void GameConfig::initData() {
    const engine::Size device = g_designDeviceSize;
    engine::Size frame = device;
    if (engine::View* view = engine::Director::getInstance()->getView()) {
        const engine::Size& f = view->getFrameSize();
        if (f.width > 0.0f && f.height > 0.0f) {
            frame = f;
        } else {
            engine::log("GameConfig: empty frame size, using the design device size");
        }
    }

    // Screen height in units of the design width.
    const float sw = frame.width / device.width;
    // A 1080 x 2340 frame gives sw = 1.5 and h = 1560, so the H scale and bg scale are 1560 / 1280
    // = 1.21875 and the W scale stays 1.
    const float h = frame.height / sw;
    setDesignHScale(h / device.height);
    setBgScale(getDesignHScale());
    // Only a screen relatively wider than the art stretches the width; any
    // earlier stretch is forgotten when the frame changed.
    setDesignWScale(1.0f);

    const float sh = frame.height / device.height;
    engine::Size size(device.width, h);
    // A 1536 x 2048 frame gives sw = 2.13 and sh = 1.6, so the width grows to 960 and the W and bg
    // scales to 1.33. The H scale keeps its value from above, 0.75.
    if (sw > sh) {
        size = engine::Size(frame.width / sh, device.height);
        setDesignWScale(size.width / device.width);
        setBgScale(getDesignWScale());
    }
    setDesignResolutionSize(size);
}

// The exact float comparison works because initData copies the H scale into the bg scale unless
// the screen is wider. The 1080 x 2340 frame thus yields the W scale, 1, and the 1536 x 2048 frame
// the H scale, 0.75. Setting one of the scales by hand can flip the choice.
float GameConfig::getDesignScale() const {
    if (getDesignHScale() == getBgScale()) return getDesignWScale();
    return getDesignHScale();
}

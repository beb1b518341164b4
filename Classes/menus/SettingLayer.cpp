#include "Classes/menus/SettingLayer.h"

#include "Classes/gui/ozkHelpers.h"

SettingLayer::~SettingLayer() = default;

SettingLayer* SettingLayer::create() {
    auto* layer = new SettingLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SettingLayer::init() {
    return Layer::init();
}

void SettingLayer::onEnter() {
    Layer::onEnter();
    initView();
}

void SettingLayer::initView() {
    if (viewBuilt_) return;
    viewBuilt_ = true;
    ozk_SwallowAllTouches(this);
}

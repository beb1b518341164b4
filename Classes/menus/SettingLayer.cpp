#include "Classes/menus/SettingLayer.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"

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
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  this);
}

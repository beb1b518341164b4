#include "Classes/menus/ShopLayerDialog.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"

ShopLayerDialog::~ShopLayerDialog() = default;

ShopLayerDialog* ShopLayerDialog::create() {
    auto* dialog = new ShopLayerDialog();
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool ShopLayerDialog::init() {
    if (!Node::init()) return false;
    setContentSize(engine::Director::getInstance()->getWinSize());
    return true;
}

void ShopLayerDialog::onEnter() {
    Node::onEnter();
    initView();
}

void ShopLayerDialog::onExit() {
    unscheduleAllCallbacks();
    Node::onExit();
}

void ShopLayerDialog::initView() {
    if (viewBuilt_) return;
    viewBuilt_ = true;
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  this);
}

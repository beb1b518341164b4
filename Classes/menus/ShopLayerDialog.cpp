#include "Classes/menus/ShopLayerDialog.h"

#include "Classes/gui/ozkHelpers.h"
#include "engine/runtime/Director.h"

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
    ozk_SwallowAllTouches(this);
}

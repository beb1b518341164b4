#include "Classes/menus/SkinNodeDialog.h"

#include "Classes/data/GameData.h"
#include "engine/runtime/Director.h"

SkinNodeDialog* SkinNodeDialog::create() {
    auto* dialog = new SkinNodeDialog();
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

void SkinNodeDialog::onExit() {
    unscheduleAllCallbacks();
    engine::Node::onExit();
}

void SkinNodeDialog::addSkinNode() {
    selectedSkinId_ = GameData::getInstance()->getCurSkin();
    scheduleOnce([this](float dt) { addAllIconBg(dt); }, 0.1f, "addAllIconBg");
}

void SkinNodeDialog::addAllIconBg(float /*dt*/) {
    if (getChildByName("mClippRewardNode") != nullptr) return;
    engine::Node* strip = engine::Node::create();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    strip->setPosition(win.width / 2.0f, win.height + curSkinHeight_);
    addChild(strip, 101, "mClippRewardNode");
    setCurSkinBtn(selectedSkinId_);
}

void SkinNodeDialog::selectSkin(int skinId) {
    if (skinId == selectedSkinId_) return;
    selectedSkinId_ = skinId;
    setCurSkinBtn(-1);
}

void SkinNodeDialog::setCurSkinBtn(int skinId) {
    GameData* data = GameData::getInstance();
    if (skinId != -1) selectedSkinId_ = data->getCurSkin();
    if (data->getSkinByID(selectedSkinId_) == nullptr) return;
    if (skinId != -1) return;
    const int equipped = data->getCurSkin();
    data->setCurSkin(selectedSkinId_);
    if (userSkinCallback_) userSkinCallback_(this);
    data->setCurSkin(equipped);
}

#include "Classes/menus/GunNodeDialog.h"

#include "Classes/data/GameData.h"
#include "engine/runtime/Director.h"

GunNodeDialog* GunNodeDialog::create() {
    auto* dialog = new GunNodeDialog();
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

void GunNodeDialog::onExit() {
    unscheduleAllCallbacks();
    engine::Node::onExit();
}

void GunNodeDialog::addGunNode(bool readyPage) {
    readyPage_ = readyPage;
    selectedGunId_ = GameData::getInstance()->getCurGun();
    scheduleOnce([this](float dt) { addAllIconBg(dt); }, 0.1f, "addAllIconBg");
}

void GunNodeDialog::addAllIconBg(float /*dt*/) {
    if (getChildByName("mClippRewardNode") != nullptr) return;
    engine::Node* strip = engine::Node::create();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    strip->setPosition(win.width / 2.0f, win.height + curGunHeight_);
    addChild(strip, 101, "mClippRewardNode");
    setCurGunBtn(selectedGunId_);
}

void GunNodeDialog::setCurGunBtn(int gunId) {
    if (gunId != -1) selectedGunId_ = gunId;
    GameData* data = GameData::getInstance();
    if (data->getGunByID(selectedGunId_) == nullptr) return;
    if (!readyPage_) return;
    const int equipped = data->getCurGun();
    if (gunId != -1 && selectedGunId_ == equipped) return;
    data->setCurGun(selectedGunId_);
    if (userGunCallback_) userGunCallback_(this);
    data->setCurGun(equipped);
}

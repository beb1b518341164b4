// Stand-in for the gun picker: the play layer's ready page and the home
// screen open it by this name and API, and the full carousel (icons, unlock
// and level-up buttons, the 3D showcase) replaces it later. It builds only
// its strip node "mClippRewardNode" 0.1 s after addGunNode, selects guns on
// request (setCurGunBtn) and drops its timers when it leaves the stage.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

class GunNodeDialog : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static GunNodeDialog* create();

    // The strip's centre is at y = window height + height (-450 by default).
    void setCurGunHeight(float height) { curGunHeight_ = height; }
    float getCurGunHeight() const { return curGunHeight_; }
    // Ready-page mode: told of every change of the selected gun, with that
    // gun current for the length of the call.
    void setUserGunCallback(const Callback& callback) { userGunCallback_ = callback; }
    // Home mode: the action that starts the play layer.
    void setContinueCallback(const Callback& callback) { continueCallback_ = callback; }

    // Starts the picker with the equipped gun selected; readyPage picks the
    // ready-page mode.
    void addGunNode(bool readyPage);
    // Selects a gun (-1 keeps the selected one). In ready-page mode the
    // user-gun callback runs with the selected gun current, and the equipped
    // gun is current again afterwards.
    void setCurGunBtn(int gunId);
    int getSelectedGunId() const { return selectedGunId_; }
    bool isReadyPage() const { return readyPage_; }

    void onExit() override;

protected:
    GunNodeDialog() = default;

private:
    void addAllIconBg(float dt);

    bool readyPage_ = false;
    Callback continueCallback_;
    Callback userGunCallback_;
    float curGunHeight_ = -450.0f;
    int selectedGunId_ = 0;
};

// Stand-in for the skin picker of the play layer's ready page: it has the
// picker's name and API, and the full carousel replaces it later. It builds
// only its strip node "mClippRewardNode" 0.1 s after addSkinNode, selects
// skins on request (setCurSkinBtn) and drops its timers when it leaves the
// stage.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

class SkinNodeDialog : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static SkinNodeDialog* create();

    // The strip's centre is at y = window height + height (-450 by default).
    void setCurSkinHeight(float height) { curSkinHeight_ = height; }
    float getCurSkinHeight() const { return curSkinHeight_; }
    // Told of every change of the selected skin, with that skin current for
    // the length of the call.
    void setUserSkinCallback(const Callback& callback) { userSkinCallback_ = callback; }

    // Starts the picker with the equipped skin selected.
    void addSkinNode();
    // -1 reports the selected skin through the user-skin callback; any other
    // value selects the equipped skin.
    void setCurSkinBtn(int skinId);
    // Selects a skin as a tap on its icon would.
    void selectSkin(int skinId);
    int getSelectedSkinId() const { return selectedSkinId_; }

    void onExit() override;

protected:
    SkinNodeDialog() = default;

private:
    void addAllIconBg(float dt);

    Callback userSkinCallback_;
    float curSkinHeight_ = -450.0f;
    int selectedSkinId_ = 0;
};

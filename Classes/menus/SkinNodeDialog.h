// The skin picker of the play layer's ready page: an endless strip of block
// skin icons (IconCarousel) and, below it, the one action that fits the
// selected skin: equip it, unlock it by rewarded video, or its star
// requirement (skins are never bought with gold here). Every change of the
// selected skin is reported through the user-skin callback, with that skin
// current for the length of the call and the equipped skin current again
// afterwards. The selected skin's action is in "mCurSkinNode".
#pragma once

#include <cstdint>
#include <functional>

#include "Classes/menus/IconCarousel.h"
#include "engine/base/Factory.h"

class SkinNodeDialog : public IconCarousel {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static constexpr float kDefaultHeight = -450.0f;
    static constexpr float kButtonOffset = -180.0f;
    static constexpr float kNormalScale = 0.62f;
    static constexpr float kSelectedScale = 0.82f;
    static constexpr float kPollSeconds = 0.5f;
    static constexpr uint8_t kLockedIconOpacity = 102;
    // A tap this far (spacings) from the middle wraps the strip again once it
    // has slid.
    static constexpr float kFarTap = 1.9f;
    static constexpr float kFarTapWrapDelay = 0.12f;

    static SkinNodeDialog* create();

    // The strip's centre is at y = window height + height.
    void setCurSkinHeight(float height) { curSkinHeight_ = height; }
    float getCurSkinHeight() const { return curSkinHeight_; }
    void setUserSkinCallback(const Callback& callback) { userSkinCallback_ = callback; }

    // Starts the picker with the equipped skin selected (the strip follows
    // 0.1 s later).
    void addSkinNode();
    // -1 keeps the selected skin and reports it through the user-skin
    // callback; any other value selects the equipped skin and centres it.
    // Then shows the selected skin's action.
    void setCurSkinBtn(int skinId);
    // Scales and marks every icon; the selected icon's index, or -1.
    int updateCurSkinBtn();
    void addAllIconBg(float dt);
    // The equip button, or the equipped mark.
    void addNodeBtn(engine::Node* buttonNode, bool equipped);
    // The selected skin becomes owned and equipped.
    void onSkinUnlock(engine::Ref* sender);
    void updateVideoCallback(float dt);

    int getSelectedSkinId() const { return selectedSkinId_; }

protected:
    friend class engine::Factory;
    SkinNodeDialog() = default;

    MySprite* makeIcon(int index) override;
    int markIcons() override { return updateCurSkinBtn(); }
    void onIconChosen(MySprite* icon) override;
    void onTapSlide(float offset) override;

private:
    Callback userSkinCallback_;
    float curSkinHeight_ = kDefaultHeight;
    float buttonOffset_ = kButtonOffset;
    int selectedSkinId_ = 0;
};

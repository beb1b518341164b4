// The gun picker: an endless strip of gun icons (IconCarousel) and, below
// it, the one action that fits the selected gun: equip it, unlock it (gold,
// rewarded video or a star requirement) or, for the equipped gun with levels,
// level it up.
//
// Home mode (addGunNode(false), the home scene's "mGunNode" at z 99): the
// selected gun also turns as a 3D model above the strip, which a finger can
// spin, on the backdrop "mDiBg"; unlocking a gun opens the new-gun dialog,
// whose main button starts the next playable song through the continue
// callback. Ready-page mode (addGunNode(true), inside the play layer's gun
// panel): no model; every change of the selected gun is reported through the
// user-gun callback, with that gun current for the length of the call and
// the equipped gun current again afterwards; gold is never taken here. After
// three games a locked gun that a video unlocks is offered first.
//
// The selected gun's parts are in "mCurGunNode": the model "mCurGunTop", its
// lock "mUnlockedSp", the drag area "mTouchLayer" and the action (an equip,
// unlock or level-up button, the star plate "mNeedStarNumBtn", the label
// "mChickenlabel" or the equipped mark).
#pragma once

#include <cstdint>
#include <functional>

#include "Classes/menus/IconCarousel.h"
#include "engine/base/Factory.h"

class GunNodeDialog : public IconCarousel {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static constexpr float kDefaultHeight = -450.0f;
    static constexpr float kModelOffset = 280.0f;
    static constexpr float kHomeButtonOffset = 100.0f;
    static constexpr float kReadyButtonOffset = -180.0f;
    static constexpr float kNormalScale = 0.72f;
    static constexpr float kSelectedScale = 0.82f;
    static constexpr float kTurnDegreesPerSecond = 30.0f;
    static constexpr float kDragDegreesPerPoint = 0.2f;
    static constexpr float kPollSeconds = 0.5f;
    static constexpr uint8_t kLockedIconOpacity = 102;
    static constexpr uint8_t kLockedModelOpacity = 89;

    static GunNodeDialog* create();

    // The strip's centre is at y = window height + height.
    void setCurGunHeight(float height) { curGunHeight_ = height; }
    float getCurGunHeight() const { return curGunHeight_; }
    void setUserGunCallback(const Callback& callback) { userGunCallback_ = callback; }
    void setContinueCallback(const Callback& callback) { continueCallback_ = callback; }
    const Callback& getContinueCallback() const { return continueCallback_; }

    // Starts the picker (the strip follows 0.1 s later).
    void addGunNode(bool readyPage);
    // -1 keeps the selected gun; any other ID selects that gun and centres
    // it. Then shows it (model, user-gun callback) and its action.
    void setCurGunBtn(int gunId);
    // Scales and marks every icon; the selected icon's index, or -1.
    int updateCurGunBtn();
    // Builds the strip (once) and selects the starting gun.
    void addAllIconBg(float dt);
    // The equip button, or the equipped mark.
    void addNodeBtn(engine::Node* buttonNode, bool equipped);
    // The selected gun becomes owned and equipped (home mode: the new-gun
    // dialog opens).
    void onGunUnlock(engine::Ref* sender);
    void onGunUp();
    void updateVideoCallback(float dt);
    void updateVideoUpCallback(float dt);
    // Per frame (home mode): unless a finger holds the model it turns about
    // its vertical axis by 30 degrees per second.
    void updateSprite3DRotate(float dt);

    int getSelectedGunId() const { return selectedGunId_; }
    bool isReadyPage() const { return readyPage_; }
    bool isDragging() const { return dragging_; }
    float getButtonOffset() const { return buttonOffset_; }

protected:
    friend class engine::Factory;
    GunNodeDialog() = default;

    MySprite* makeIcon(int index) override;
    int markIcons() override { return updateCurGunBtn(); }
    void onIconChosen(MySprite* icon) override;

private:
    void addModel(int gunId, bool locked);
    void addAction(engine::Node* node);
    void startVideo(const char* placement, const char* page, const char* pollKey,
                    void (GunNodeDialog::*poll)(float));
    void turnModel(float degrees);

    bool readyPage_ = false;
    Callback continueCallback_;
    bool dragging_ = false;
    Callback userGunCallback_;
    float curGunHeight_ = kDefaultHeight;
    float modelOffset_ = kModelOffset;
    float buttonOffset_ = kHomeButtonOffset;
    int selectedGunId_ = 0;
    bool paidByVideo_ = false;
};

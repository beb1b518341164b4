// The shop page of the home scene ("mShopLayerDialog", z 99): two tabs, guns
// and block skins. Each tab shows a scrolling grid with a cell per catalog
// item and, above it, the item selected last: the gun as a slowly turning 3D
// model that a finger can spin, the skin as a picture. Each cell carries the
// one action that fits its item: buy with gold, unlock by rewarded video, a
// star requirement, level up (the equipped gun only), equip, or the equipped
// mark. Unlocking a gun opens the new-gun dialog, whose main button leaves
// the shop through the continue callback with the next playable song.
//
// Named parts: the header "mShopTypeNode" with the tabs "mGun" and "mSkin"
// (each with its icon "mSp" and highlights "Sprite" / "Sprite1"); the pages
// "mGunNode", "mSkinNode" (and "mScenarioNode", which no tab opens), each with
// its scroll view "mScrollView"; on the gun page the model "mCurGunTop", its
// lock "mUnlockedSp", the sparkles "mTXp1" and the drag area "mTouchLayer";
// on the skin page the picture "mCurSkinTop" and its "mTouchLayer". A cell
// holds its action in "mBtnNode".
//
// The view is built when the shop first enters the stage; leaving the stage
// stops the model's turning and any video poll.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

class MySprite;

class ShopLayerDialog : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static constexpr int kTabGun = 0;
    static constexpr int kTabSkin = 1;
    static constexpr int kTabScenario = 2;
    // Auto-rotation of the gun model and the drag factor.
    static constexpr float kTurnDegreesPerSecond = 30.0f;
    static constexpr float kDragDegreesPerPoint = 0.2f;
    static constexpr float kPollSeconds = 0.5f;
    // Opacity of a locked gun's picture and model.
    static constexpr uint8_t kLockedOpacity = 89;
    // The highlight of the chosen tab.
    static constexpr const char* kTabHighlight = "Sprite";
    static constexpr const char* kTabHighlightOff = "Sprite1";

    static ShopLayerDialog* create();
    bool init() override;

    // Run by the new-gun dialog's main button (the home scene starts the play
    // layer there).
    void setContinueCallback(const Callback& callback) { continueCallback_ = callback; }
    const Callback& getContinueCallback() const { return continueCallback_; }

    // Base behaviour, then initView.
    void onEnter() override;
    // Unschedules every timer, then base behaviour.
    void onExit() override;
    // The cover that takes every touch, the backgrounds, the header, then the
    // gun tab. Builds once.
    void initView();

    // --- tabs ---------------------------------------------------------------
    // A tab tap (the tab's node; "mGun" 0, "mSkin" 1, "mScenario" 2, any
    // other 0): the click sound, and a new page when the tab changes.
    void onChangeSongs(engine::Node* tab);
    void onChangeBtnState(int tab);
    void addGun();
    void addSkin();
    void addScenario();
    // Removes the three pages.
    void onRemoveNode();
    int getCurTab() const { return curTab_; }

    // --- gun page -----------------------------------------------------------
    // The gun on top (-1: the equipped gun).
    void addCurGunTop(int gunId);
    // Per frame: unless a finger holds the model it turns about its vertical
    // axis by 30 degrees per second.
    void updateSprite3DRotate(float dt);
    // Highlights the cell of that gun, and no other.
    void onShowGunTxTuSp(int gunId);
    // Rebuilds the action of a gun cell.
    void addUserBtn(MySprite* cell);
    // The equip button, or the equipped mark.
    void addNodeBtn(engine::Node* buttonNode, MySprite* cell, int gunId, bool equipped);
    void onUpdateGunSpBtn();
    // Rebuilds the cells of that gun; when it became the equipped one, it is
    // shown on top and highlighted.
    void onUpdateForGunSpBtn(int gunId, bool becameEquipped);
    // The selected gun becomes owned and equipped; the new-gun dialog opens.
    void onGunUnlock();
    // The selected gun gains a level.
    void onGunUp();
    void updateVideoCallback(float dt);
    void updateVideoUpCallback(float dt);
    bool isDragging() const { return dragging_; }
    int getSelectedGunId() const { return selectedGunId_; }

    // --- skin page ----------------------------------------------------------
    void addCurSkinTop(int skinId);
    void onShowSkinTxTuSp(int skinId);
    void addSkinUserBtn(MySprite* cell);
    void addSkinNodeBtn(engine::Node* buttonNode, MySprite* cell, int skinId, bool equipped);
    void onUpdateForSkinSpBtn(int skinId, bool becameEquipped);
    // The selected skin becomes owned and equipped.
    void onSkinUnlock();
    void updateSkinVideoCallback(float dt);
    int getSelectedSkinId() const { return selectedSkinId_; }

    ~ShopLayerDialog() override;

protected:
    friend class engine::Factory;
    ShopLayerDialog() = default;

private:
    // The page of a tab, unless it is open.
    void openTab(int tab);
    engine::Node* addPage(const char* name, float contentHeight);
    void addTab(engine::Node* header, const char* name, float width, float offsetX, const char* icon);
    void addXzSp(engine::Node* tab);
    void onGunCellTap(MySprite* cell);
    void onSkinCellTap(MySprite* cell);
    void buyGun(int gunId);
    void levelUpWithGold(int gunId);
    void buySkin(int skinId);
    // The item becomes the equipped one; the cells of it and of the item
    // equipped before show their new actions.
    void equipGun(int gunId);
    void equipSkin(int skinId);
    void startVideo(const char* placement, const char* type, const char* pollKey,
                    void (ShopLayerDialog::*poll)(float));
    void openNewGunDialog(int gunId);
    void turnModel(float degrees);
    engine::Node* gunPage() const;
    engine::Node* skinPage() const;

    Callback continueCallback_;
    int curTab_ = -1;
    float headerY_ = 0.0f;
    float gunButtonHeight_ = 80.0f;
    bool dragging_ = false;
    int selectedGunId_ = 0;
    std::vector<engine::RefPtr<MySprite>> gunCells_;
    float skinButtonHeight_ = 60.0f;
    bool paidByVideo_ = false;
    int selectedSkinId_ = 0;
    std::vector<engine::RefPtr<MySprite>> skinCells_;
    bool viewBuilt_ = false;
};

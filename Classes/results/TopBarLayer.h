// The strip at the top of the menu scene with the player's gold and total
// stars. It refreshes itself on "UpdateGold" and "UpdateStars" (posted by
// whoever changes those values), tells flying coins and stars where its
// icons are, and opens the coin offer (RewardCoins) when the gold plate is
// tapped.
//
// Children by name: "mTopBarDi" (background), "mDiamondDi" (the gold plate,
// a button) with "mDiamondIcon" and "mDiamondLabel", "mStarsDi" with
// "mStarsIcon" and "mStarsLabel". An aid-kit plate "mAidkitDi" with
// "mAidkitLabel" is looked for too but not built, so those steps find
// nothing.
//
// Construction subscribes to both notifications and makes the bar the
// TopBarManager's current one; destruction unsubscribes and clears the
// manager when it still points at this bar.
#pragma once

#include "engine/base/Factory.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

class TopBarLayer : public engine::Node {
public:
    static constexpr const char* kUpdateGold = "UpdateGold";
    static constexpr const char* kUpdateStars = "UpdateStars";
    // The coin offer the gold plate opens on the running scene.
    static constexpr const char* kRewardCoinsName = "mRewardCoins";
    static constexpr int kRewardCoinsZOrder = 2001;

    static TopBarLayer* create();
    bool init() override;
    // Builds the bar: (window width) x 35, the two plates at its right end.
    void initView();

    // Gold ("%d") 5 left of its plate's centre, the shown stars 5 right of
    // theirs, aid kits when that plate exists.
    void updateView();
    // "UpdateGold".
    void onGoldUpdated(engine::Ref* sender);
    // "UpdateStars": pulses the star icon, shows the stars, pulses the label.
    void onUpdateStars(engine::Ref* sender);
    // Publishes the world centre of the star icon as GameData's star icon
    // position (where flying stars land).
    void onStarsIconPos();
    // World centre of the gold icon; (0, 0) when it is missing.
    engine::Vec2 getIconPos() const;
    // Shows or hides the gold (and aid-kit) plate.
    void setBtnEnabled(bool enabled);
    // setBtnEnabled, then shows or hides the whole bar.
    void setNodeVisible(bool visible);
    // Does nothing.
    void onGoldCallback(engine::Ref* sender);

    // Stars already in the total that are still flying to the bar (the
    // results screen's new stars): the star label leaves them out until they
    // are released, one per landing.
    void holdBackStars(int count);
    void releaseStars(int count);
    int getHeldBackStars() const { return heldBackStars_; }
    // The star count the label shows: the total less the held-back stars.
    int shownStars() const;

    ~TopBarLayer() override;

protected:
    friend class engine::Factory;
    TopBarLayer();

private:
    // The gold plate's tap: one coin offer at a time.
    void onDiamondPlateTapped();
    static void pulse(engine::Node* node);

    int heldBackStars_ = 0;
};

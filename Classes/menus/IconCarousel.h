// The endless horizontal strip of item icons that the gun and skin pickers
// share: a clipped strip "mClippRewardNode" holding "mIconBgNode", which
// holds the strip picture "mIconBgBtn" (the touch area) and one icon per
// catalog item, `spacing` apart.
//
// A finger on the strip moves the icons at twice its speed; lifting it after
// a swipe of more than 10 points selects the icon nearest to the centre and
// slides it there. A tap on an icon (a touch that moved 10 points or less)
// slides that icon to the centre and hands it to onIconChosen. Icons that
// leave the strip on one side come back on the other (onIconBgPosX).
//
// Every icon shows its item's state the same way: the selected icon is
// larger and framed by the selection mark "mSpGou", the equipped item's icon
// carries the picker's equipped mark, and a locked item's icon is dimmed
// under the lock "mSpSuo".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/scene/Node.h"

class MySprite;

class IconCarousel : public engine::Node {
public:
    static constexpr float kIconSpacing = 182.0f;
    // A finger travel beyond this is a swipe, not a tap.
    static constexpr float kSwipeDistance = 10.0f;
    static constexpr float kSlideSeconds = 0.1f;
    static constexpr int kMaxWrapCalls = 3;

    // Moves every icon by dx, then wraps: when the leftmost icon is right of
    // the left limit the rightmost one moves to its left, and when the
    // rightmost icon is left of the right limit the leftmost one moves to its
    // right; both tests use the extremes found before either move. A catalog
    // too short to reach both limits at once makes only the move that evens
    // out the room on the two sides (and none once that room differs by no
    // more than one spacing), so the icons always stay one spacing apart.
    // True when an icon moved.
    bool onIconBgPosX(float dx);
    // centreSelected: marks the icons and puts the selected one in the middle
    // with the others in list order around it. Otherwise (a finger was
    // lifted) a swipe selects the icon nearest to the middle (the first in
    // list order on a tie) through its own tap action and slides it there.
    void onIconBgPos(bool centreSelected);

    // The strip's icons in catalog order.
    const std::vector<engine::RefPtr<MySprite>>& getIcons() const { return icons_; }
    float getDragDistance() const { return dragDistance_; }
    bool isSnapping() const { return snapping_; }
    float getHalfWidth() const { return halfWidth_; }

    // Stops every timer of the picker (the delayed build, the video polls),
    // then the base behaviour.
    void onExit() override;

protected:
    IconCarousel() = default;

    // How the icons show their items' states.
    struct IconStates {
        float normalScale;
        float selectedScale;
        uint8_t lockedOpacity;
        // The name of the equipped item's mark on its icon.
        const char* equippedMark;
    };
    // Puts the selection mark (hidden, a glow a little larger than the icon)
    // and the lock (shown) on a new icon.
    static void addStateMarks(MySprite* icon);
    // Scales and marks every icon for the selected and the equipped item;
    // the index of the selected icon or -1.
    int markIconStates(int selectedId, int equippedId, const IconStates& states,
                       const std::function<bool(int id)>& isLocked);
    // The icon of item `id` no longer shows it locked.
    void showIconUnlocked(int id);

    // What the pickers set before the strip is built.
    struct StripLook {
        std::string picture;
        engine::Size size;
        // Extra touch room below the strip's bottom edge.
        float claimBelow = 0.0f;
        // Wrap limits in spacings.
        float leftLimit = -2.0f;
        float rightLimit = 6.0f;
    };

    // Builds the strip at y = window height + `height` with the icons made
    // by makeIcon, unless it is already there. False when it was.
    bool buildStrip(const StripLook& look, float height, int iconCount);
    // The icon of catalog index `index` (null to skip it), tagged with the
    // item's ID; its tap is routed to onIconTap.
    virtual MySprite* makeIcon(int index) = 0;
    // Scales and marks the icons; the index of the selected icon or -1.
    virtual int markIcons() = 0;
    // Step 3 of a tap: the item behind a tapped (or snapped-to) icon.
    virtual void onIconChosen(MySprite* icon) = 0;
    // After a tap slid the strip by `offset` (tapped x - middle).
    virtual void onTapSlide(float offset) { (void)offset; }
    // A tap on an icon: ignored after a swipe; otherwise the strip slides the
    // icon to the middle and onIconChosen follows.
    void onIconTap(MySprite* icon);
    // Stops every icon and slides them all by dx in kSlideSeconds.
    void slideAll(float dx);
    // onIconBgPosX(dx) and, while it wraps, onIconBgPosX(0); kMaxWrapCalls
    // calls at most.
    void moveIcons(float dx);
    engine::Node* iconBgNode() const;

private:
    StripLook look_;
    std::vector<engine::RefPtr<MySprite>> icons_;
    float dragDistance_ = 0.0f;
    bool snapping_ = false;
    float halfWidth_ = 0.0f;
};

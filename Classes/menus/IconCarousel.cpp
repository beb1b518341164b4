/*
 * Scrolls a row of icons under a finger without end and settles one of them in the middle of the
 * window. buildStrip has to run first: it fills icons_ and ties the touch listener to the strip
 * picture. From then on a drag runs through moveIcons and a lifted finger through onIconBgPos,
 * while a pressed icon arrives at onIconTap. These paths share dragDistance_, which tells a swipe
 * from a tap, and snapping_, which marks a choice made by the strip itself. Either way the derived
 * class takes over in onIconChosen.
 */
#include "Classes/menus/IconCarousel.h"

#include <algorithm>
#include <cmath>

#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkHelpers.h"
#include "engine/actions/MoveBy.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kSelectionMark = "gunlayer/txtu.png";
constexpr float kSelectionMargin = 20.0f;
constexpr const char* kLock = "home/sy_pic_4.png";

// Does nothing for a null parent or an absent child, so callers need not check whether an icon
// carries the mark.
void setOpacityOf(engine::Node* parent, const char* name, uint8_t opacity) {
    if (engine::Node* node = parent != nullptr ? parent->getChildByName(name) : nullptr)
        node->setOpacity(opacity);
}

// The strip picture at the strip's size and place.
engine::Sprite* stripPicture(const std::string& picture, const engine::Size& size, const engine::Vec2& at) {
    engine::Sprite* strip = ozk_CreateSprite(picture);
    const engine::Size natural = strip->getContentSize();
    // A picture without a size keeps its own scale, because the division would be by zero.
    if (natural.width > 0.0f && natural.height > 0.0f) {
        strip->setScale(size.width / natural.width, size.height / natural.height);
    }
    strip->setPosition(at);
    return strip;
}

}  // namespace

void IconCarousel::onExit() {
    unscheduleAllCallbacks();
    Node::onExit();
}

void IconCarousel::addStateMarks(MySprite* icon) {
    const engine::Size size = icon->getContentSize();
    engine::Sprite* mark = ozk_CreateSprite(kSelectionMark);
    const engine::Size natural = mark->getContentSize();
    if (natural.width > 0.0f && natural.height > 0.0f) {
        // The margin is shared by both sides: a 160-point icon and a 200-point picture give (160 +
        // 20) / 200 = 0.9, a frame reaching 10 points past each edge.
        mark->setScale((size.width + kSelectionMargin) / natural.width,
                       (size.height + kSelectionMargin) / natural.height);
    }
    mark->setPosition(perVec(0.5f, 0.5f, icon));
    mark->setOpacity(0);
    // markIconStates and showIconUnlocked find the marks again by these child names.
    icon->addChild(mark, 3, "mSpGou");
    engine::Sprite* lock = ozk_CreateSprite(kLock);
    lock->setPosition(perVec(0.5f, 0.5f, icon));
    icon->addChild(lock, 4, "mSpSuo");
}

int IconCarousel::markIconStates(int selectedId, int equippedId, const IconStates& states,
                                 const std::function<bool(int id)>& isLocked) {
    int selected = -1;
    for (int i = 0; i < static_cast<int>(icons_.size()); ++i) {
        MySprite* icon = icons_[i].get();
        // Tags hold item IDs, but the result is a position in icons_. Selected, equipped and
        // locked are tested separately, so one icon can show several states at once.
        const bool chosen = icon->getTag() == selectedId;
        if (chosen) selected = i;
        icon->setScale(chosen ? states.selectedScale : states.normalScale);
        setOpacityOf(icon, states.equippedMark, icon->getTag() == equippedId ? 255 : 0);
        setOpacityOf(icon, "mSpGou", chosen ? 255 : 0);
        const bool locked = isLocked(icon->getTag());
        icon->setOpacity(locked ? states.lockedOpacity : 255);
        setOpacityOf(icon, "mSpSuo", locked ? 255 : 0);
    }
    return selected;
}

void IconCarousel::showIconUnlocked(int id) {
    for (const engine::RefPtr<MySprite>& icon : icons_) {
        if (icon->getTag() != id) continue;
        icon->setOpacity(255);
        setOpacityOf(icon.get(), "mSpSuo", 0);
    }
}

engine::Node* IconCarousel::iconBgNode() const {
    engine::Node* clip = getChildByName("mClippRewardNode");
    return clip != nullptr ? clip->getChildByName("mIconBgNode") : nullptr;
}

bool IconCarousel::buildStrip(const StripLook& look, float height, int iconCount) {
    if (engine::Node* clip = getChildByName("mClippRewardNode")) {
        // A complete strip is left as it is, with its old look_; a clip without its icon node is
        // removed and built anew.
        if (clip->getChildByName("mIconBgNode") != nullptr) return false;
        removeChild(clip);
    }
    look_ = look;
    const engine::Size win = ozk_WinSize();
    halfWidth_ = win.width * 0.5f;
    const engine::Vec2 centre(win.width * 0.5f, win.height + height);

    // The picture is made twice at the same size and place: here as the stencil that cuts the
    // icons off at the strip's edges, and below as the visible strip that takes the touches.
    engine::ClippingNode* clip = engine::ClippingNode::create(stripPicture(look.picture, look.size, centre));
    clip->setAlphaThreshold(0.0f);
    clip->setInverted(false);
    addChild(clip, 101, "mClippRewardNode");
    engine::Node* iconBg = engine::Node::create();
    clip->addChild(iconBg, 0, "mIconBgNode");
    engine::Sprite* strip = stripPicture(look.picture, look.size, centre);
    iconBg->addChild(strip, 101, "mIconBgBtn");

    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, strip](engine::Touch* touch, engine::Event*) {
        if (!ozk_IsVisibleUpToRoot(strip)) return false;
        engine::Rect area = strip->getBoundingBox();
        // Lowering the bottom and adding the same height leaves the top edge in place: bottom 100,
        // height 120 and claimBelow 30 give 70 to 220.
        area.origin.y -= look_.claimBelow;
        area.size.height += look_.claimBelow;
        const engine::Vec2 at = strip->getParent()->convertToNodeSpace(touch->getLocation());
        if (!area.containsPoint(at)) return false;
        dragDistance_ = 0.0f;
        return true;
    };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
        const float move = touch->getDelta().x;
        moveIcons(std::max(-halfWidth_, std::min(halfWidth_, 2.0f * move)));
        // Sums the finger's signed travel, not the doubled travel of the icons: 30 points right
        // and 25 back left leave 5, which still counts as a tap.
        dragDistance_ += move;
    };
    listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { onIconBgPos(false); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  strip);

    icons_.clear();
    for (int i = 0; i < iconCount; ++i) {
        MySprite* icon = makeIcon(i);
        if (icon == nullptr) continue;
        // The strip's listener needs this touch as well, since dragDistance_ restarts there and
        // onIconTap tests it.
        icon->setIsSwallowTouch(false);
        icon->setIsSwallowVertical(false);  // a sideways swipe cancels the press
        icon->setPosition(win.width * 0.5f + kIconSpacing * static_cast<float>(i), centre.y);
        iconBg->addChild(icon, 101);
        icons_.emplace_back(icon);
    }
    return true;
}

bool IconCarousel::onIconBgPosX(float dx) {
    if (icons_.empty()) return false;
    MySprite* leftmost = nullptr;
    MySprite* rightmost = nullptr;
    for (const engine::RefPtr<MySprite>& icon : icons_) {
        icon->setPositionX(icon->getPositionX() + dx);
        if (leftmost == nullptr || icon->getPositionX() < leftmost->getPositionX()) leftmost = icon.get();
        if (rightmost == nullptr || icon->getPositionX() > rightmost->getPositionX()) rightmost = icon.get();
    }
    const float minX = leftmost->getPositionX();
    const float maxX = rightmost->getPositionX();
    const float leftLimit = look_.leftLimit * kIconSpacing;
    const float rightLimit = look_.rightLimit * kIconSpacing;
    // Room before each limit; an icon moves to the side that lacks it.
    const float leftRoom = minX - leftLimit;
    const float rightRoom = rightLimit - maxX;
    if (leftmost == rightmost) return false;
    // Each wrap changes the difference in room by two spacings, so the threshold of one spacing
    // keeps an icon from jumping straight back. With limits -364 and 1092, five icons at 360 to
    // 1088 have 724 and 4 points of room; the rightmost goes to 178, the next one to -4, and then
    // 360 against 368 ends it.
    if (minX > leftLimit && leftRoom - rightRoom > kIconSpacing) {
        rightmost->setPositionX(minX - kIconSpacing);
        return true;
    }
    if (maxX < rightLimit && rightRoom - leftRoom > kIconSpacing) {
        leftmost->setPositionX(maxX + kIconSpacing);
        return true;
    }
    return false;
}

void IconCarousel::moveIcons(float dx) {
    bool wrapped = onIconBgPosX(dx);
    // Repeats pass 0 so that the distance is applied once and only the wrapping goes on.
    for (int calls = 1; wrapped && calls < kMaxWrapCalls; ++calls) wrapped = onIconBgPosX(0.0f);
}

void IconCarousel::onIconBgPos(bool centreSelected) {
    const float middle = ozk_WinSize().width * 0.5f;
    if (centreSelected) {
        const int selected = markIcons();
        if (selected >= 0 && selected < static_cast<int>(icons_.size())) {
            for (int i = 0; i < static_cast<int>(icons_.size()); ++i) {
                // With the middle at 360 and icon 2 of five selected, icon 0 lands at -4 and icon
                // 4 at 724.
                icons_[i]->setPositionX(middle + static_cast<float>(i - selected) * kIconSpacing);
            }
        }
    }
    moveIcons(0.0f);
    if (centreSelected || std::fabs(dragDistance_) <= kSwipeDistance || icons_.empty()) return;

    MySprite* nearest = nullptr;
    for (const engine::RefPtr<MySprite>& icon : icons_) {
        if (nearest == nullptr ||
            std::fabs(icon->getPositionX() - middle) < std::fabs(nearest->getPositionX() - middle)) {
            nearest = icon.get();
        }
    }
    // Holds the icon while its own tap action runs, in case that action releases it.
    engine::RefPtr<MySprite> keep(nearest);
    const float dx = middle - nearest->getPositionX();
    // Without this flag onIconTap would reject the choice, because dragDistance_ is beyond the
    // swipe limit here. It also leaves the slide to the call below, which uses the dx measured
    // before the action ran.
    snapping_ = true;
    nearest->activate();
    snapping_ = false;
    slideAll(dx);
}

void IconCarousel::slideAll(float dx) {
    for (const engine::RefPtr<MySprite>& icon : icons_) {
        // MoveBy is relative, so a slide still running would add to the new one and carry the
        // icons past their target.
        icon->stopAllActions();
        icon->runAction(engine::MoveBy::create(kSlideSeconds, engine::Vec2(dx, 0.0f)));
    }
}

void IconCarousel::onIconTap(MySprite* icon) {
    if (icon == nullptr) return;
    if (!snapping_) {
        if (std::fabs(dragDistance_) > kSwipeDistance) return;
        const float offset = icon->getPositionX() - ozk_WinSize().width * 0.5f;
        // An icon 182 points right of the middle moves the whole row by -182. The slide itself
        // wraps nothing; that waits for the next moveIcons.
        slideAll(-offset);
        onTapSlide(offset);
    }
    onIconChosen(icon);
}

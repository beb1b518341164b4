/*
 * Free functions that keep no state of their own: they work on the nodes passed in and on the
 * engine's director and sprite-frame cache. Pictures are looked up as a cached frame first and as
 * a file second, so a frame hides a file of the same name. Some animation helpers only build an
 * action for the caller to run, while the pop-in ones also reset the scale and start it.
 */
#include "Classes/gui/ozkHelpers.h"

#include <algorithm>

#include "Classes/i18n/MultiLangLabelTTF.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"

engine::Size ozk_WinSize() {
    return engine::Director::getInstance()->getWinSize();
}

// Uses the content size without the node's scale, which suits the placing of children: (0.5, 0.5)
// of a 240 x 50 node is (120, 25).
engine::Vec2 perVec(float fx, float fy, const engine::Node* node) {
    const engine::Size size = node ? node->getContentSize() : ozk_WinSize();
    return engine::Vec2(fx * size.width, fy * size.height);
}

bool ozk_HasSpriteFrame(const std::string& name) {
    return !name.empty() && engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr;
}

engine::Sprite* ozk_CreateSprite(const std::string& name, bool /*flag*/) {
    // Caught here because the shared look-up would pass an empty name on to the file factory.
    if (name.empty()) return engine::Sprite::create();
    engine::Sprite* sprite = ozk_CreateFrameOrFile<engine::Sprite>(name);
    if (sprite == nullptr) return engine::Sprite::create();
    sprite->setName(name);
    return sprite;
}

bool ozk_SetPicture(engine::Node* node, const std::string& name) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    // The cast of a null node is null too, so this one test covers both a missing node and one of
    // another type.
    if (sprite == nullptr || name.empty()) return false;
    return ozk_HasSpriteFrame(name) ? sprite->setSpriteFrame(name) : sprite->setTexture(name);
}

engine::Scale9Sprite* ozk_CreateWindowMask(uint8_t opacity) {
    static const char* const kMask = "mask9.png";
    // A missing picture is logged by the file factory.
    engine::Scale9Sprite* mask = ozk_CreateFrameOrFile<engine::Scale9Sprite>(kMask);
    if (mask == nullptr) return nullptr;
    const engine::Size win = ozk_WinSize();
    mask->setInsets(2.0f, 2.0f, 2.0f, 2.0f);
    mask->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    mask->setContentSize(win);
    // The anchor is the mask's middle, so half the window size makes it cover the window exactly:
    // a 1000 x 600 window puts it at (500, 300).
    mask->setPosition(win.width / 2.0f, win.height / 2.0f);
    mask->setOpacity(opacity);
    return mask;
}

engine::Scale9Sprite* create_9scale_mask(engine::Node* node) {
    engine::Scale9Sprite* mask = ozk_CreateWindowMask(204);
    // With a null node the mask is still returned, without a parent, and the caller has to add it.
    if (mask != nullptr && node != nullptr) node->addChild(mask, -1);
    return mask;
}

engine::EventListenerTouchOneByOne* ozk_SwallowAllTouches(engine::Node* node) {
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Answering true claims the touch, and swallowing holds back only claimed touches, so both
    // settings are needed to block what lies below.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  node);
    return listener;
}

void alignCenterOnlyPosX(engine::Node* parent, engine::Node* left, engine::Node* right, float gap) {
    if (parent == nullptr || left == nullptr || right == nullptr) return;
    left->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_RIGHT);
    right->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    // The anchors face each other, so the two positions are the inner edges of the pair. Parent
    // 200, left 40, right 60 and gap 10 give d = -20, left at 85 and right at 95. The pair then
    // spans 45 to 155, with 45 free on both sides.
    const float d =
        left->getContentSize().width * left->getScaleX() - right->getContentSize().width * right->getScaleX();
    const float w = parent->getContentSize().width;
    left->setPositionX((d + w - gap) / 2.0f);
    right->setPositionX((d + w + gap) / 2.0f);
}

void alignCenterPosX(engine::Node* parent, engine::Node* left, engine::Node* right, float gap) {
    if (parent == nullptr || left == nullptr || right == nullptr) return;
    // This call also sets both anchors to mid-height, which is what makes the shared y below
    // centre the two nodes vertically.
    alignCenterOnlyPosX(parent, left, right, gap);
    const float y = parent->getContentSize().height / 2.0f;
    left->setPositionY(y);
    right->setPositionY(y);
}

float ozk_FitWidth(engine::Node* node, float maxWidth, float minScale) {
    if (node == nullptr) return 1.0f;
    const float width = node->getContentSize().width;
    // Works from the unscaled content width, so repeated calls do not shrink the node further.
    // Width 300 in a room of 150 gives 0.5; with minScale 0.7 it gives 0.7, and the node stays 210
    // wide, more than the room. The test of maxWidth keeps a zero or negative room from producing
    // such a scale.
    const float scale = width > maxWidth && maxWidth > 0.0f ? std::max(minScale, maxWidth / width) : 1.0f;
    node->setScale(scale);
    return scale;
}

engine::Node* ozk_RefreshText(engine::Node* node) {
    if (auto* label = dynamic_cast<MultiLangLabelTTF*>(node)) label->updateView(label->getLocalStringKey());
    return node;
}

bool ozk_IsVisibleUpToRoot(const engine::Node* node) {
    if (node == nullptr) return false;
    // Looks at visibility flags only: a node without a parent passes if its own flag is set,
    // whether or not it is on the stage.
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

bool ozk_ContainsWorldPoint(const engine::Node* node, const engine::Vec2& world) {
    if (node == nullptr) return false;
    const engine::Size& size = node->getContentSize();
    // Converting the point into node space accounts for the node's position and scale, so the
    // rectangle can simply start at 0, 0.
    return engine::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(node->convertToNodeSpace(world));
}

bool ozk_IsInVisibleList(const engine::Node* node, const engine::Vec2& world) {
    // The walk starts at the node itself and stops at the first list found; lists further out are
    // not asked.
    for (const engine::Node* n = node; n != nullptr; n = n->getParent()) {
        if (auto* list = dynamic_cast<const engine::ScrollView*>(n)) {
            return list->getViewRect().containsPoint(world);
        }
    }
    return true;
}

void ozk_TurnAboutVertical(engine::Node* node, float degrees) {
    if (node == nullptr) return;
    const engine::Vec3 r = node->getRotation3D();
    // The turn is added to the present angle: 30 and then 60 degrees end at 90 when y began at 0.
    node->setRotation3D(engine::Vec3(r.x, r.y + degrees, r.z));
}

engine::FiniteTimeAction* ozk_PopInAction() {
    return engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.1f), engine::ScaleTo::create(0.1f, 1.0f));
}

void ozk_PopIn(engine::Node* node) {
    if (node == nullptr) return;
    node->setScale(0.0f);
    node->runAction(ozk_PopInAction());
}

void ozk_PopInAfter(engine::Node* node, float delay, float scale) {
    if (node == nullptr) return;
    // Set at once and not after the delay, so the node stays hidden while it waits. With scale 1
    // it then goes through 1.2 and 0.9 to 1.0, ending 0.4 s after the delay.
    node->setScale(0.0f);
    node->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::ScaleTo::create(0.2f, scale + 0.2f),
        engine::ScaleTo::create(0.1f, scale - 0.1f), engine::ScaleTo::create(0.1f, scale)));
}

engine::FiniteTimeAction* ozk_PulseAction(float peak, float upSeconds, float downSeconds) {
    // Both targets are absolute, so a node that rested at another scale ends at 1.0.
    return engine::Sequence::create(engine::ScaleTo::create(upSeconds, peak),
                                    engine::ScaleTo::create(downSeconds, 1.0f));
}

engine::RepeatForever* ozk_PulseForeverAction(float stepSeconds) {
    // Absolute targets keep the scale from drifting over many rounds; a step of 0.5 s makes a
    // round of 2 s.
    return engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(stepSeconds, 1.025f), engine::ScaleTo::create(stepSeconds, 1.0f),
        engine::ScaleTo::create(stepSeconds, 0.975f), engine::ScaleTo::create(stepSeconds, 1.0f)));
}

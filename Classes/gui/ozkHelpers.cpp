#include "Classes/gui/ozkHelpers.h"

#include "engine/assets/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

engine::Vec2 perVec(float fx, float fy, const engine::Node* node) {
    const engine::Size size = node ? node->getContentSize() : engine::Director::getInstance()->getWinSize();
    return engine::Vec2(fx * size.width, fy * size.height);
}

engine::Sprite* ozk_CreateSprite(const std::string& name, bool /*flag*/) {
    engine::Sprite* sprite = nullptr;
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr) {
        sprite = engine::Sprite::createWithSpriteFrameName(name);
    } else if (!name.empty()) {
        sprite = engine::Sprite::create(name);
    } else {
        return engine::Sprite::create();
    }
    if (sprite == nullptr) return engine::Sprite::create();
    sprite->setName(name);
    return sprite;
}

engine::Scale9Sprite* ozk_CreateWindowMask(uint8_t opacity) {
    static const char* const kMask = "mask9.png";
    engine::Scale9Sprite* mask =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kMask) != nullptr
            ? engine::Scale9Sprite::createWithSpriteFrameName(kMask)
            : engine::Scale9Sprite::create(kMask);  // logs a missing picture
    if (mask == nullptr) return nullptr;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    mask->setInsets(2.0f, 2.0f, 2.0f, 2.0f);
    mask->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    mask->setContentSize(win);
    mask->setPosition(win.width / 2.0f, win.height / 2.0f);
    mask->setOpacity(opacity);
    return mask;
}

engine::Scale9Sprite* create_9scale_mask(engine::Node* node) {
    engine::Scale9Sprite* mask = ozk_CreateWindowMask(204);
    if (mask != nullptr && node != nullptr) node->addChild(mask, -1);
    return mask;
}

engine::EventListenerTouchOneByOne* ozk_SwallowAllTouches(engine::Node* node) {
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  node);
    return listener;
}

void alignCenterOnlyPosX(engine::Node* parent, engine::Node* left, engine::Node* right, float gap) {
    if (parent == nullptr || left == nullptr || right == nullptr) return;
    left->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_RIGHT);
    right->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    const float d =
        left->getContentSize().width * left->getScaleX() - right->getContentSize().width * right->getScaleX();
    const float w = parent->getContentSize().width;
    left->setPositionX((d + w - gap) / 2.0f);
    right->setPositionX((d + w + gap) / 2.0f);
}

void alignCenterPosX(engine::Node* parent, engine::Node* left, engine::Node* right, float gap) {
    if (parent == nullptr || left == nullptr || right == nullptr) return;
    alignCenterOnlyPosX(parent, left, right, gap);
    const float y = parent->getContentSize().height / 2.0f;
    left->setPositionY(y);
    right->setPositionY(y);
}

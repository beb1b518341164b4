#include "Classes/gui/ozkHelpers.h"

#include "engine/assets/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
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

engine::Sprite* create_9scale_mask(engine::Node* node) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Sprite* mask = engine::Sprite::create("mask9.png");
    if (mask == nullptr) mask = engine::Sprite::create();
    if (mask == nullptr) return nullptr;
    mask->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    const engine::Size picture = mask->getContentSize();
    if (picture.width > 0.0f && picture.height > 0.0f) {
        mask->setScale(win.width / picture.width, win.height / picture.height);
    } else {
        mask->setContentSize(win);
    }
    mask->setPosition(win.width / 2.0f, win.height / 2.0f);
    mask->setOpacity(204);
    if (node != nullptr) node->addChild(mask, -1);
    return mask;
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

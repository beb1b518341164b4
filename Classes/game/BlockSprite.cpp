#include "Classes/game/BlockSprite.h"

#include "Classes/gui/ozkHelpers.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/runtime/Director.h"

BlockSprite::BlockSprite() : blockPosY_(0.4f * engine::Director::getInstance()->getWinSize().height) {}

BlockSprite* BlockSprite::create() {
    auto* block = new BlockSprite();
    if (!block->init()) {
        delete block;
        return nullptr;
    }
    block->autorelease();
    return block;
}

void BlockSprite::setPng(const std::string& path) {
    engine::Sprite* picture = ozk_CreateSprite(path);
    engine::SpriteFrame* frame = picture->getSpriteFrame();
    if (frame != nullptr) setSpriteFrame(frame);
}

void BlockSprite::onExit() {
    unscheduleAllCallbacks();
    engine::Sprite::onExit();
}

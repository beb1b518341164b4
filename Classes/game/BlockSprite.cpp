/*
 * Gives a block its construction, picture change and exit; the height is read from the window
 * once, at construction.
 */
#include "Classes/game/BlockSprite.h"

#include "Classes/gui/ozkHelpers.h"

BlockSprite::BlockSprite() {
    mBlockPosY = 0.4f * ozk_WinSize().height;
}

BlockSprite* BlockSprite::create() {
    return engine::Factory::create<BlockSprite>();
}

void BlockSprite::setPng(const std::string& path) {
    ozk_SetPicture(this, path);
}

void BlockSprite::onExit() {
    unscheduleAllCallbacks();
    engine::Sprite::onExit();
}

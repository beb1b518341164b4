#include "engine/assets/SpriteFrame.h"

#include "engine/assets/Texture2D.h"

namespace engine {

SpriteFrame::SpriteFrame(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize)
    : texture_(texture), rect_(rect), rotated_(rotated), offset_(offset), originalSize_(originalSize) {}

SpriteFrame::~SpriteFrame() = default;

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame(texture, rect, rotated, offset, originalSize);
    f->autorelease();
    return f;
}

}  // namespace engine

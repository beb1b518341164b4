/*
 * Both create overloads end in initWithTexture; its false for a null texture is what makes the
 * result null.
 */
#include "engine/assets/SpriteFrame.h"

#include "engine/assets/Texture2D.h"
#include "engine/base/Factory.h"

namespace engine {

// Defined here because the header only forward-declares Texture2D, which RefPtr releases.
SpriteFrame::~SpriteFrame() = default;

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    // Untrimmed case: no offset, and the rect's own size serves as the original size.
    return create(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    return Factory::create<SpriteFrame>(
        [&](SpriteFrame& f) { return f.initWithTexture(texture, rect, rotated, offset, originalSize); });
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    if (!texture) return false;
    texture_.reset(texture);
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

}  // namespace engine

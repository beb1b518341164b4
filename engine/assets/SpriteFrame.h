// A picture within a texture: the rectangle it occupies (in texture pixels;
// for a rotated frame the rectangle of the unrotated picture, stored turned
// 90° clockwise), the offset of its trimmed centre from the original centre,
// and the original (untrimmed) size, which is the size sprites take.
#pragma once

#include <string>

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // Null for a null texture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

    // The name under which the frame cache holds it (empty otherwise).
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

protected:
    friend class Factory;
    SpriteFrame() = default;
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

}  // namespace engine

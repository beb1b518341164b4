// A picture on screen: a texture (a whole file) or a sprite frame (a part of
// an atlas). Its content size is the frame's original size or the texture's
// pixel size; an empty sprite has none until given one.
//
// Creation from a missing file or an unknown frame name returns null and
// logs one line. Swapping the picture (setTexture, setSpriteFrame) to one
// that cannot be found keeps the current picture and returns false.
#pragma once

#include <string>

#include "engine/base/BlendFunc.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();  // empty
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // The name as the frame cache holds it (no '#' prefix).
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& frameName);

    // The whole picture of a file; content size follows.
    bool setTexture(const std::string& file);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }

    // The part of the texture shown, in texture pixels; the content size
    // becomes its size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // Offset of a trimmed frame's centre from the untrimmed centre.
    const Vec2& getOffsetPosition() const { return offset_; }

    void setSpriteFrame(SpriteFrame* frame);
    bool setSpriteFrame(const std::string& frameName);
    // The frame shown: the one set, or one made for the current texture and
    // rectangle (null for an empty sprite).
    SpriteFrame* getSpriteFrame() const;
    // True when the frame's texture and rectangle are what is shown.
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(const BlendFunc& blend) { blendFunc_ = blend; }
    const BlendFunc& getBlendFunc() const { return blendFunc_; }

    // The frame name when showing a named frame, else the texture's file.
    std::string inspectImage() const override;

    ~Sprite() override;

protected:
    friend class Factory;
    Sprite();

private:
    RefPtr<Texture2D> texture_;
    mutable RefPtr<SpriteFrame> frame_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 offset_;
    std::string frameName_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace engine

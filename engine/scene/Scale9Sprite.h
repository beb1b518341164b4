// A nine-slice picture: the picture is cut into a 3 × 3 grid by its cap
// insets; when the node is resized the four corners keep their size, the
// edges stretch along one axis and the centre along both. Dialog panels,
// dimming masks and stretched long blocks are drawn this way.
//
// Cap insets are the centre rectangle of the picture, in picture pixels
// measured from its top-left corner (x right, y down), as an image editor
// shows them. Rect::ZERO means the centre third on both axes. setInsets()
// gives the same thing as four edge widths ("2 on every side" is
// setInsets(2, 2, 2, 2)). Insets are clamped to the picture.
//
// The content size (setContentSize or setPreferredSize) is the drawn size in
// points; it starts at the picture's size. When it is smaller than the two
// caps of an axis together, the caps shrink in proportion and the centre of
// that axis vanishes, so the nine destination rectangles always tile the
// content rectangle exactly.
//
// For the renderer, slice i (Slice order, row by row from the top-left) has
// a source rectangle in texture pixels (getSliceTextureRect; for a rotated
// atlas frame it is the stored, turned region: see isTextureRotated) and a
// destination rectangle in the node's local points (getSliceDestRect, origin
// bottom-left, y up). A slice of zero size is not drawn.
//
// The picture is a frame's stored pixels: a trimmed atlas frame is sliced as
// trimmed (its transparent margin is not restored).
#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Scale9Sprite : public Node {
public:
    enum Slice {
        TOP_LEFT,
        TOP,
        TOP_RIGHT,
        LEFT,
        CENTRE,
        RIGHT,
        BOTTOM_LEFT,
        BOTTOM,
        BOTTOM_RIGHT,
        kSliceCount
    };

    // Null (with a log line) when the file or frame cannot be found.
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName,
                                                   const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);

    virtual bool initWithFile(const std::string& file, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    // The centre rectangle as set (Rect::ZERO: the centre third).
    const Rect& getCapInsets() const { return capInsets_; }
    void setCapInsets(const Rect& capInsets);
    // Edge widths in picture pixels; each is clamped so the caps fit.
    void setInsets(float left, float top, float right, float bottom);
    // The insets in effect, after the centre-third default and clamping.
    float getInsetLeft() const { return centre_.getMinX(); }
    float getInsetTop() const { return centre_.getMinY(); }
    float getInsetRight() const { return originalSize_.width - centre_.getMaxX(); }
    float getInsetBottom() const { return originalSize_.height - centre_.getMaxY(); }

    // The picture's size in pixels.
    const Size& getOriginalSize() const { return originalSize_; }
    // The drawn size; the same as the content size.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;

    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    Texture2D* getTexture() const;
    bool isTextureRotated() const;

    // Slice i in picture pixels (top-left origin, y down).
    const Rect& getSliceSourceRect(int slice) const;
    // Slice i in texture pixels (top-left origin): the picture rectangle
    // moved to the frame's place in the texture, turned for a rotated frame.
    Rect getSliceTextureRect(int slice) const;
    // Slice i in the node's local points (bottom-left origin, y up).
    const Rect& getSliceDestRect(int slice) const;

    // The frame name when made from a named frame, else the picture file.
    std::string inspectImage() const override;

    ~Scale9Sprite() override;

protected:
    friend class Factory;
    Scale9Sprite();

private:
    void updateSlices();

    RefPtr<SpriteFrame> frame_;
    std::string imageName_;
    Rect capInsets_;
    Rect centre_;  // capInsets_ in effect
    Size originalSize_;
    Rect source_[kSliceCount];
    Rect dest_[kSliceCount];
};

}  // namespace engine

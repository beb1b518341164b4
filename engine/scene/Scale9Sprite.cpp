/*
 * Turns one picture frame and a centre rectangle into nine pairs of source and destination
 * rectangles. The init methods lead to initWithSpriteFrame(), which records the picture size that
 * later clamping relies on. Changes of insets or content size end in updateSlices(), which refills
 * both arrays, so the slice getters only read stored results.
 */
#include "engine/scene/Scale9Sprite.h"

#include <algorithm>

#include "engine/assets/SpriteFrame.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Factory.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

float clampTo(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

// Splits `length` into a leading cap, a centre and a trailing cap: the caps
// keep their size while they fit and shrink in proportion when they do not.
void splitAxis(float length, float lead, float trail, float* outLead, float* outCentre, float* outTrail) {
    const float caps = lead + trail;
    // With length 30 and caps of 20 and 40, f is 0.5: the caps become 10 and 20 and the centre 0.
    // The second test keeps a zero sum out of the division.
    if (caps > length && caps > 0.0f) {
        // A negative length counts as 0, so the caps collapse instead of turning negative.
        const float f = std::max(length, 0.0f) / caps;
        *outLead = lead * f;
        *outTrail = trail * f;
        *outCentre = 0.0f;
    } else {
        *outLead = lead;
        *outTrail = trail;
        *outCentre = length - caps;
    }
}

}  // namespace

Scale9Sprite::Scale9Sprite() = default;
Scale9Sprite::~Scale9Sprite() = default;

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    return Factory::create<Scale9Sprite>([&](Scale9Sprite& s) { return s.initWithFile(file, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("Scale9Sprite: no sprite frame named '%s'", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return Factory::create<Scale9Sprite>(
        [&](Scale9Sprite& s) { return s.initWithSpriteFrame(frame, capInsets); });
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);  // logs a failure
    if (!texture) return false;
    // The whole texture serves as one frame, so files and atlas frames share the same slicing.
    SpriteFrame* frame = SpriteFrame::create(texture, Rect(Vec2::ZERO, texture->getContentSize()));
    if (!initWithSpriteFrame(frame, capInsets)) return false;
    // Set last, because initWithSpriteFrame() has just stored the frame's name here.
    imageName_ = texture->getFileName();
    return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    frame_.reset(frame);
    imageName_ = frame->getName();
    // Must come before setCapInsets(), which clamps against this size.
    originalSize_ = frame->getRect().size;
    // The base method is called directly: the slices are computed once, by setCapInsets(), when
    // centre_ is known.
    Node::setContentSize(originalSize_);
    setCapInsets(capInsets);
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    capInsets_ = capInsets;
    const float w = originalSize_.width;
    const float h = originalSize_.height;
    if (capInsets == Rect::ZERO) {
        // A picture 30 wide gets its centre from 10 to 20.
        centre_ = Rect(w / 3.0f, h / 3.0f, w / 3.0f, h / 3.0f);
    } else {
        const float x = clampTo(capInsets.origin.x, 0.0f, w);
        const float y = clampTo(capInsets.origin.y, 0.0f, h);
        // The size is limited to what remains after the origin: in a picture 30 wide, x 25 with
        // width 10 leaves a width of 5.
        centre_ = Rect(x, y, clampTo(capInsets.size.width, 0.0f, w - x),
                       clampTo(capInsets.size.height, 0.0f, h - y));
    }
    updateSlices();
}

void Scale9Sprite::setInsets(float left, float top, float right, float bottom) {
    const float w = originalSize_.width;
    const float h = originalSize_.height;
    const float l = clampTo(left, 0.0f, w);
    // Left and top take their share first. In a picture 20 wide, left 15 and right 10 give 15 and
    // 5, with a centre of zero width.
    const float r = clampTo(right, 0.0f, w - l);
    const float t = clampTo(top, 0.0f, h);
    const float b = clampTo(bottom, 0.0f, h - t);
    capInsets_ = Rect(l, t, w - l - r, h - t - b);
    // Assigned directly rather than through setCapInsets(), where a rectangle of all zeros (left
    // 0, top 0, right and bottom the full size) would be read as the centre third.
    centre_ = capInsets_;
    updateSlices();
}

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    updateSlices();
}

Texture2D* Scale9Sprite::getTexture() const {
    return frame_ ? frame_->getTexture() : nullptr;
}

bool Scale9Sprite::isTextureRotated() const {
    return frame_ && frame_->isRotated();
}

const Rect& Scale9Sprite::getSliceSourceRect(int slice) const {
    // An index out of range gives the nearest slice: −1 the first, 9 the last.
    return source_[std::min(std::max(slice, 0), kSliceCount - 1)];
}

const Rect& Scale9Sprite::getSliceDestRect(int slice) const {
    return dest_[std::min(std::max(slice, 0), kSliceCount - 1)];
}

Rect Scale9Sprite::getSliceTextureRect(int slice) const {
    const Rect& r = getSliceSourceRect(slice);
    if (!frame_) return r;
    const Vec2& o = frame_->getRect().origin;
    if (!frame_->isRotated()) return Rect(o + r.origin, r.size);
    // Stored turned 90° clockwise: picture (x, y) lies at (h − y, x).
    const float h = originalSize_.height;
    // The turn swaps width and height, and the slice's bottom edge becomes its left one. With h
    // 20, a slice at (5, 2) of size 10 × 6 is found at (12, 5) from the frame's origin, with size
    // 6 × 10.
    return Rect(o.x + h - r.getMaxY(), o.y + r.getMinX(), r.size.height, r.size.width);
}

void Scale9Sprite::updateSlices() {
    // Source: picture pixels, rows from the top.
    const float xs[4] = {0.0f, centre_.getMinX(), centre_.getMaxX(), originalSize_.width};
    const float ys[4] = {0.0f, centre_.getMinY(), centre_.getMaxY(), originalSize_.height};
    // Destination: local points, rows from the top too (y up, so descending).
    const Size& size = getContentSize();
    float left, centreW, right, top, centreH, bottom;
    splitAxis(size.width, getInsetLeft(), getInsetRight(), &left, &centreW, &right);
    splitAxis(size.height, getInsetTop(), getInsetBottom(), &top, &centreH, &bottom);
    const float dx[4] = {0.0f, left, left + centreW, left + centreW + right};
    // Height 50 with caps of 10 at the top and 5 at the bottom gives 50, 40, 5, 0.
    const float dy[4] = {bottom + centreH + top, bottom + centreH, bottom, 0.0f};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Must match the order of the Slice enum: row 1, column 1 gives 4, CENTRE.
            const int i = row * 3 + col;
            source_[i] = Rect(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            // dy descends, so the row's lower edge is dy[row + 1]; it is the origin, and the
            // height stays positive.
            dest_[i] = Rect(dx[col], dy[row + 1], dx[col + 1] - dx[col], dy[row] - dy[row + 1]);
        }
    }
}

std::string Scale9Sprite::inspectImage() const {
    return imageName_;
}

}  // namespace engine

/*
 * Keeps the fields that describe a sprite's picture in step: texture, rectangle, rotation, offset,
 * frame, frame name and content size. Every initWith variant ends in a setter, so creation and a
 * later swap share one path. Names are looked up in the shared caches before any field changes, so
 * a miss leaves the picture as it was. frame_ holds the frame that was set or one that
 * getSpriteFrame built on demand, and is dropped once it stops matching the rectangle.
 */
#include "engine/scene/Sprite.h"

#include "engine/assets/SpriteFrame.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Factory.h"
#include "engine/base/Log.h"

namespace engine {

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    return Factory::create<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    return Factory::create<Sprite>([&](Sprite& s) { return s.initWithFile(file); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return Factory::create<Sprite>([&](Sprite& s) { return s.initWithTexture(texture); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return Factory::create<Sprite>([&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return Factory::create<Sprite>([&](Sprite& s) { return s.initWithSpriteFrameName(frameName); });
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);  // logs a failure
    if (!texture) return false;
    return initWithTexture(texture);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture || !init()) return false;
    setTexture(texture);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame named '%s'", frameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    setTexture(texture);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    texture_.reset(texture);
    // Cleared before setTextureRect runs, so the old frame takes no part in the comparison there.
    frame_ = nullptr;
    frameName_.clear();
    offset_ = Vec2::ZERO;
    setTextureRect(texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO);
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    // A frame that differs from the new rectangle or rotation is dropped with its name;
    // inspectImage then reports the texture's file. Setting the same values again keeps both.
    if (frame_ && (frame_->getRect() != rect || frame_->isRotated() != rotated)) {
        frame_ = nullptr;
        frameName_.clear();
    }
    setContentSize(untrimmedSize);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Keeps the frame alive while the fields change, in case this sprite holds the last reference
    // to it.
    RefPtr<SpriteFrame> keep(frame);
    texture_.reset(frame->getTexture());
    rect_ = frame->getRect();
    rectRotated_ = frame->isRotated();
    offset_ = frame->getOffset();
    frame_.reset(frame);
    frameName_ = frame->getName();
    // A picture of 64 by 64 trimmed to 40 by 30 gives a 64 by 64 node, while rect_ stays 40 by 30.
    setContentSize(frame->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame named '%s'", frameName.c_str());
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // The built frame is stored in frame_, so repeated calls return the same object until the
    // picture changes. frameName_ stays empty.
    if (!frame_ && texture_) {
        frame_.reset(SpriteFrame::create(texture_.get(), rect_, rectRotated_, offset_, getContentSize()));
    }
    return frame_.get();
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Compares values, not pointers: another frame object with the same texture, rectangle and
    // rotation also counts.
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
           frame->isRotated() == rectRotated_;
}

std::string Sprite::inspectImage() const {
    if (!frameName_.empty()) return frameName_;
    return texture_ ? texture_->getFileName() : std::string();
}

}  // namespace engine

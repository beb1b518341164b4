/*
 * Keeps a sprite and the settings that decide how much of it shows. The setters clamp what they
 * are given, so getVisibleRect() can combine percentage, change rate and midpoint without checking
 * them again. Colour and opacity go to the node and to the held sprite alike.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Factory.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

float unit(float v) {
    // NaN fails every comparison, so it would pass through both the max and the min; it is turned
    // into 0 here.
    if (std::isnan(v)) return 0.0f;
    return std::min(std::max(v, 0.0f), 1.0f);
}

// The visible interval [lo, lo + f] of one axis, in fractions of its length.
void axisInterval(float p, float rate, float midpoint, float* lo, float* extent) {
    // With p 0.25, rate 1 and midpoint 0.5, f is 0.25 and the interval runs from 0.375 to 0.625.
    const float f = 1.0f - rate * (1.0f - p);
    *lo = midpoint * (1.0f - f);
    *extent = f;
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return Factory::create<ProgressTimer>([&](ProgressTimer& t) { return t.initWithSprite(sprite); });
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite) {
        log("ProgressTimer: no sprite");
        return false;
    }
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    return true;
}

ProgressTimer::~ProgressTimer() = default;

void ProgressTimer::setSprite(Sprite* sprite) {
    if (!sprite) {
        log("ProgressTimer: a null sprite is refused");
        return;
    }
    sprite_.reset(sprite);
    setContentSize(sprite->getContentSize());
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    midpoint_ = Vec2(unit(midpoint.x), unit(midpoint.y));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    barChangeRate_ = Vec2(unit(rate.x), unit(rate.y));
}

void ProgressTimer::setPercentage(float percentage) {
    // 150 is stored as 100, and −5 or NaN as 0.
    percentage_ = unit(percentage / 100.0f) * 100.0f;
}

Rect ProgressTimer::getVisibleRect() const {
    const float p = percentage_ / 100.0f;
    // Mirrored in a local copy, so switching the direction back restores the midpoint as set.
    const Vec2 m = reverse_ ? Vec2(1.0f - midpoint_.x, 1.0f - midpoint_.y) : midpoint_;
    float x, w, y, h;
    axisInterval(p, barChangeRate_.x, m.x, &x, &w);
    axisInterval(p, barChangeRate_.y, m.y, &y, &h);
    const Size& size = getContentSize();
    return Rect(x * size.width, y * size.height, w * size.width, h * size.height);
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    // sprite_ is null until initWithSprite() has run.
    if (sprite_) sprite_->setColor(color);
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (sprite_) sprite_->setOpacity(opacity);
}

bool ProgressTimer::inspectPercent(float* out) const {
    if (out) *out = percentage_;
    return true;
}

std::string ProgressTimer::inspectImage() const {
    return sprite_ ? sprite_->inspectImage() : std::string();
}

}  // namespace engine

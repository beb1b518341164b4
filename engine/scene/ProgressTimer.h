// A sprite shown in part, in proportion to a percentage: progress bars and
// count-downs. The timer holds its sprite (retained, not a child) and takes
// its size; it draws the visible part of it in its place.
//
// Bar rule, per axis: with percentage p (0..1), bar change rate r and
// midpoint m (both 0..1 per axis), the visible fraction of that axis is
// f = 1 − r·(1 − p) (rate 0: the axis is always whole; rate 1: it follows p),
// placed so that it grows out of the midpoint: from m·(1 − f) to m·(1 − f) + f.
// With rate (1, 0) and midpoint (0, y) the bar fills from the left edge; with
// midpoint (1, y) from the right; with (0.5, y) from the centre outwards.
// Reverse direction mirrors the midpoint (m becomes 1 − m).
//
// The radial type is stored for callers that set it, but it is drawn (and
// its visible rectangle computed) by the bar rule.
#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    // Null for a null sprite.
    static ProgressTimer* create(Sprite* sprite);
    virtual bool initWithSprite(Sprite* sprite);

    Sprite* getSprite() const { return sprite_.get(); }
    // Takes the new sprite's size; null is refused.
    void setSprite(Sprite* sprite);

    Type getType() const { return type_; }
    void setType(Type type) { type_ = type; }

    // Each component clamped to [0, 1].
    const Vec2& getMidpoint() const { return midpoint_; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setBarChangeRate(const Vec2& rate);

    // Clamped to [0, 100].
    float getPercentage() const { return percentage_; }
    void setPercentage(float percentage);

    bool isReverseDirection() const { return reverse_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }

    // The part of the sprite that is shown, in the timer's (and the
    // sprite's) local points, origin bottom-left; empty at 0 % when a rate
    // is 1.
    Rect getVisibleRect() const;

    // Also applied to the sprite, which is drawn with them.
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

    bool inspectPercent(float* out) const override;
    std::string inspectImage() const override;

    ~ProgressTimer() override;

protected:
    friend class Factory;
    ProgressTimer() = default;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::BAR;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1.0f, 1.0f};
    float percentage_ = 0.0f;
    bool reverse_ = false;
};

}  // namespace engine

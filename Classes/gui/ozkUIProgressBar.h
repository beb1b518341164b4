// A horizontal progress bar: a background picture, always whole, with a
// progress picture over it revealed from the left in proportion to a
// percentage. Both are bar-type progress timers of plain sprites
// (ozk_CreateSprite), placed at the node's origin: the anchor point set on
// the bar anchors the two pictures there, so the bar sits around its
// position. The node's content size is the background picture's size.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/ProgressTimer.h"

namespace engine {
class Factory;
}  // namespace engine

class ozkUIProgressBar : public engine::Node {
public:
    // How the progress grows. Left to right is the only one the game uses.
    enum eProgressDirection : int32_t {
        eProgressLeftToRight = 0,
    };

    // The progress picture is drawn over the background picture.
    static ozkUIProgressBar* create(const std::string& progressImage, const std::string& backgroundImage);

    // Replace the background or the progress picture; null only removes it.
    // A new progress picture keeps the percentage shown.
    void setProgressBg(const char* name);
    void setProgressBg(const std::string& name) { setProgressBg(name.c_str()); }
    void setProgress(const char* name);
    void setProgress(const std::string& name) { setProgress(name.c_str()); }

    // 0 to 100 (clamped).
    void setPercentage(float percentage);
    // 0 when there is no progress picture.
    float getPercentage() const;

    // Anchors both pictures (not the node) at its position.
    void setAnchorPoint(const engine::Vec2& anchor) override;
    const engine::Vec2& getBarAnchorPoint() const { return barAnchor_; }

    engine::ProgressTimer* getProgressBgTimer() const { return background_; }
    engine::ProgressTimer* getProgressTimer() const { return progress_; }
    int32_t getDirection() const { return direction_; }

    bool inspectPercent(float* out) const override;

protected:
    friend class engine::Factory;
    ozkUIProgressBar() = default;
    virtual bool initWithImages(const std::string& progressImage, const std::string& backgroundImage);

private:
    engine::ProgressTimer* makeBar(const char* name) const;

    engine::ProgressTimer* background_ = nullptr;  // a child at z-order 0
    engine::ProgressTimer* progress_ = nullptr;    // a child at z-order 1
    int32_t direction_ = eProgressLeftToRight;
    engine::Vec2 barAnchor_ = engine::Vec2::ANCHOR_MIDDLE;
    float percentage_ = 0.0f;
};

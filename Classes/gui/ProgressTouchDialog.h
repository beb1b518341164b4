// A full-window overlay that blocks every touch while something slow runs
// (an advert being fetched): a dimmed mask with a spinning wait icon. After
// its time-out, counted from each entry on the stage, it runs the time-out
// callable and removes itself; removed earlier by its owner, it never does.
#pragma once

#include <cstdint>
#include <functional>

#include "Classes/gui/TouchBlockingLayer.h"

namespace engine {
class Factory;
class Sprite;
}  // namespace engine

class ProgressTouchDialog : public TouchBlockingLayer {
public:
    using TimeoutCallback = std::function<void(ProgressTouchDialog*)>;

    // Mask opacity and the spinner's turn per tick of kTickSeconds.
    static constexpr uint8_t kMaskOpacity = 135;
    static constexpr float kSpinDegreesPerTick = 20.0f;

    static ProgressTouchDialog* create();
    bool init() override;

    // Whole seconds from entering the stage to the time-out (default 10).
    int32_t getTimeoutSeconds() const { return timeoutSeconds_; }
    void setTimeoutSeconds(int32_t seconds) { timeoutSeconds_ = seconds; }
    void setTimeoutCallback(const TimeoutCallback& callback) { timeoutCallback_ = callback; }

    engine::Sprite* getSpinner() const { return spinner_; }

    // Starts the count-down (the remaining time becomes the time-out).
    void onEnter() override;

protected:
    friend class engine::Factory;
    ProgressTouchDialog() = default;

    void onTick() override;
    void timeOut() override;

private:
    TimeoutCallback timeoutCallback_;
    int32_t timeoutSeconds_ = 10;
    engine::Sprite* spinner_ = nullptr;  // a child
};

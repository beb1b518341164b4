// A full-window overlay that blocks every touch while something slow runs
// (an advert being fetched): a dimmed mask with a spinning wait icon. After
// its time-out it runs the time-out callable and removes itself; removed
// earlier by its owner, it never does.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchOneByOne;
class Sprite;
}  // namespace engine

class ProgressTouchDialog : public engine::Layer {
public:
    using TimeoutCallback = std::function<void(ProgressTouchDialog*)>;

    // Mask opacity and the spinner's turn per tick of kTickSeconds.
    static constexpr uint8_t kMaskOpacity = 135;
    static constexpr float kTickSeconds = 0.1f;
    static constexpr float kSpinDegreesPerTick = 20.0f;

    static ProgressTouchDialog* create();
    bool init() override;

    // Whole seconds from entering the stage to the time-out (default 10).
    int32_t getTimeoutSeconds() const { return timeoutSeconds_; }
    void setTimeoutSeconds(int32_t seconds) { timeoutSeconds_ = seconds; }
    void setTimeoutCallback(const TimeoutCallback& callback) { timeoutCallback_ = callback; }

    float getRemainingTime() const { return remaining_; }
    engine::Sprite* getSpinner() const { return spinner_; }

    // Starts the count-down (the remaining time becomes the time-out).
    void onEnter() override;
    // Stops the count-down and lets touches through again.
    void onExit() override;

protected:
    ProgressTouchDialog() = default;

private:
    void tick(float dt);

    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
    TimeoutCallback timeoutCallback_;
    float remaining_ = 0.0f;
    int32_t timeoutSeconds_ = 10;
    engine::Sprite* spinner_ = nullptr;  // a child
};

// An invisible full-window layer that blocks every touch while an
// interstitial advert is shown. Five seconds after entering the stage it
// runs its time-out callable, whose owner then removes it; without a
// callable it removes itself, so it can never block the screen for good.
// Removed earlier, it never runs the callable.
#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchOneByOne;
}  // namespace engine

class FullTouchDialog : public engine::Layer {
public:
    using TimeoutCallback = std::function<void(FullTouchDialog*)>;

    static constexpr float kTimeoutSeconds = 5.0f;
    static constexpr float kTickSeconds = 0.1f;

    static FullTouchDialog* create();
    bool init() override;

    void setTimeoutCallback(const TimeoutCallback& callback) { timeoutCallback_ = callback; }
    float getRemainingTime() const { return remaining_; }

    void onEnter() override;
    void onExit() override;

protected:
    FullTouchDialog() = default;

private:
    void tick(float dt);

    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
    TimeoutCallback timeoutCallback_;
    float remaining_ = kTimeoutSeconds;
};

// An invisible full-window layer that blocks every touch while an
// interstitial advert is shown. Five seconds after it is made it runs its
// time-out callable, whose owner then removes it; without a callable it
// removes itself, so it can never block the screen for good. Removed
// earlier, it never runs the callable; shown again, it goes on with the time
// it had left.
#pragma once

#include <functional>

#include "Classes/gui/TouchBlockingLayer.h"

namespace engine {
class Factory;
}  // namespace engine

class FullTouchDialog : public TouchBlockingLayer {
public:
    using TimeoutCallback = std::function<void(FullTouchDialog*)>;

    static constexpr double kTimeoutSeconds = 5.0;

    static FullTouchDialog* create();
    // The mask is named "bg" and fully transparent.
    bool init() override;

    void setTimeoutCallback(const TimeoutCallback& callback) { timeoutCallback_ = callback; }

protected:
    friend class engine::Factory;
    FullTouchDialog() = default;

    void timeOut() override;

private:
    TimeoutCallback timeoutCallback_;
};

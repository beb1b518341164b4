// The common part of the full-window overlays that block every touch for a
// while: a window-sized "mask9.png" behind everything, a listener that claims
// and swallows every touch while the layer is on the stage, and a count-down
// in ticks of 0.1 s that times out on the first tick after the remaining time
// is used up. Taken off the stage, the layer stops counting, so an overlay
// its owner removes early never times out.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"

class TouchBlockingLayer : public engine::Layer {
public:
    static constexpr float kTickSeconds = 0.1f;

    // Seconds left before the time-out.
    double getRemainingTime() const { return remaining_; }

    // Blocks touches again (after an earlier exit) and starts the ticks.
    void onEnter() override;
    // Stops the ticks and lets touches through.
    void onExit() override;

protected:
    TouchBlockingLayer() = default;

    // The layer, its mask at `maskOpacity` named `maskName` at z-order -1,
    // and the touch listener.
    bool initWithMask(uint8_t maskOpacity, const std::string& maskName);
    void setRemainingTime(double seconds) { remaining_ = seconds; }

    // Runs at the start of every tick.
    virtual void onTick() {}
    // Runs once, on the first tick after the time is used up, with the ticks
    // already stopped; the layer stays alive until it returns.
    virtual void timeOut() = 0;

private:
    void tick(float dt);

    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
    double remaining_ = 0.0;
};

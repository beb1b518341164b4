// The engine's two time constants.
#pragma once

namespace engine {

// Durations and due times compare with this tolerance (seconds), so that 30
// frames of 1/60 s complete a 0.5 s action although the sum of the frame
// times rounds below it.
inline constexpr double kTimeTolerance = 1e-6;

// The frame interval the Director starts with (seconds); hosts read the
// Director's current interval rather than assuming this one.
inline constexpr double kDefaultFrameInterval = 1.0 / 60.0;

}  // namespace engine

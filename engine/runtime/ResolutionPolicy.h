// How the design resolution is fitted into the frame (the window or screen).
#pragma once

namespace engine {

enum class ResolutionPolicy {
    // No design resolution set: the design size is the frame size.
    NONE,
    // One scale for both axes, the smaller: the whole design area is visible,
    // centred, with bars at two edges when the aspects differ.
    SHOW_ALL,
};

}  // namespace engine

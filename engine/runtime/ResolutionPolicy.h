// How the design resolution is fitted into the frame (the window or screen).
#pragma once

namespace engine {

enum class ResolutionPolicy {
    // Stretch each axis to the frame; aspect not kept.
    EXACT_FIT,
    // One scale for both axes, the larger: the frame is filled, the design
    // area may be cut at two edges.
    NO_BORDER,
    // One scale for both axes, the smaller: the whole design area is visible,
    // centred, with bars at two edges when the aspects differ.
    SHOW_ALL,
    // The design height is kept and the design width follows the frame's aspect.
    FIXED_HEIGHT,
    // The design width is kept and the design height follows the frame's aspect.
    FIXED_WIDTH,
    UNKNOWN,
};

}  // namespace engine

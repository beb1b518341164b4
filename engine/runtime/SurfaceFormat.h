// Bit depths and multisampling asked of the drawing surface. The game states
// them at launch; today's renderers draw in 8-bit RGBA whatever is asked.
#pragma once

namespace engine {

struct SurfaceFormat {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;

    bool operator==(const SurfaceFormat& o) const {
        return redBits == o.redBits && greenBits == o.greenBits && blueBits == o.blueBits &&
               alphaBits == o.alphaBits && depthBits == o.depthBits && stencilBits == o.stencilBits &&
               multisamplingCount == o.multisamplingCount;
    }
};

}  // namespace engine

// Unscaled copies of ARGB8888 pixels blended over an ARGB8888 target, for
// the software target: the same result as SDL's software renderer gives for
// an unscaled, untinted picture copy with alpha blending, bit for bit, in a
// loop the compiler can vectorise (SDL's takes one pixel at a time):
//   alpha 255: dst = src
//   alpha 0:   dst unchanged
//   otherwise: dstC = (srcC · a >> 8) + (dstC · (255 − a) >> 8) for colour,
//              dstA = (255 · a >> 8) + (dstA · (255 − a) >> 8).
#pragma once

#include <cstdint>

namespace engine {

class PixelBlit {
public:
    struct Pixels {
        uint32_t* pixels = nullptr;  // const for a source
        int width = 0;
        int height = 0;
        int pitch = 0;  // pixels from one row to the next
    };

    // Blends the w × h source pixels from (srcX, srcY) onto the target at
    // (dstX, dstY), cut to the source, the target and the clip rectangle
    // [clipX0, clipX1) × [clipY0, clipY1).
    static void blend(const Pixels& target, int clipX0, int clipY0, int clipX1, int clipY1,
                      const Pixels& source, int srcX, int srcY, int dstX, int dstY, int w, int h);
};

}  // namespace engine

// Draws textured or plain-coloured parallelograms (turned pictures, turned
// particles, the 3D model card) straight into 32-bit ARGB pixels, for the
// software target.
//
// SDL's software renderer draws such quads through a generic triangle path
// that walks each triangle's whole extent, on screen or not, so a large
// turned card costs milliseconds per frame. This one walks only the rows and
// spans inside the clip rectangle.
//
// The rules follow SDL's software renderer, so a quad looks the same drawn
// either way: a pixel belongs to the quad when its centre lies inside (left
// and top edges inclusive, right and bottom exclusive); its texel is the one
// under the pixel centre (nearest, texture coordinates mapped affinely over
// the quad, clamped to the texture); the colour modulates the texel
// (c · m / 255) and the result is blended by SDL's blend equations:
//   none   dst = src
//   blend  dstRGB = srcRGB · srcA + dstRGB · (1 − srcA), dstA = srcA + dstA · (1 − srcA)
//   add    dstRGB = srcRGB · srcA + dstRGB, dstA = dstA
//   mod    dstRGB = srcRGB · dstRGB, dstA = dstA
//   mul    dstRGB = srcRGB · dstRGB + dstRGB · (1 − srcA), dstA = dstA
#pragma once

#include <cstdint>

#include "engine/base/Vec2.h"

namespace engine {

class TriangleRasterizer {
public:
    enum class Blend { None, Blend, Add, Mod, Mul };

    // Pixels in ARGB8888, `pitch` pixels from one row to the next. Drawing
    // stays inside [clipX0, clipX1) × [clipY0, clipY1), cut to the picture.
    struct Target {
        uint32_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        int pitch = 0;
        int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    };
    struct Texture {
        const uint32_t* pixels = nullptr;  // ARGB8888, rows of `width` pixels
        int width = 0;
        int height = 0;
    };
    struct Color {
        uint8_t r, g, b, a;
    };

    // Draws the parallelogram with corners TL, TR, BL, BR (`pos`, target
    // pixels, y down) showing the texture at texel coordinates `uv` of the
    // same corners (BR's follows from the other three); a null or empty
    // texture fills with the colour. A quad without area draws nothing.
    // Returns the number of pixels written.
    static long drawQuad(const Target& target, const Texture* texture, const Vec2 pos[4], const Vec2 uv[4],
                         Color color, Blend blend);
    // One triangle, by the same rules (texture mapped through its corners).
    static long drawTriangle(const Target& target, const Texture* texture, const Vec2 pos[3],
                             const Vec2 uv[3], Color color, Blend blend);

private:
    // A convex polygon of n ≤ 4 corners in order around it.
    static long drawConvex(const Target& target, const Texture* texture, const Vec2* pos, const Vec2* uv,
                           int n, Color color, Blend blend);
};

}  // namespace engine

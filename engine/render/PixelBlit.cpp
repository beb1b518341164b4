#include "engine/render/PixelBlit.h"

#include <algorithm>
#include <cstddef>

namespace engine {
namespace {

// Two channels at a time: each product of a channel and an 8-bit factor
// stays within its own 16 bits, so one multiply and shift floors both.
inline uint32_t scalePairs(uint32_t pairs, uint32_t factor) {
    return ((pairs * factor) >> 8) & 0x00ff00ffu;
}

// Branch-free, so the compiler can run several pixels at once.
void blendRow(uint32_t* out, const uint32_t* in, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t s = in[i], d = out[i];
        const uint32_t a = s >> 24;
        const uint32_t k = 255u - a;
        // Red and blue, then alpha (the source's counts as 255) and green.
        const uint32_t rb = scalePairs(s & 0x00ff00ffu, a) + scalePairs(d & 0x00ff00ffu, k);
        const uint32_t ag =
            scalePairs(0x00ff0000u | ((s >> 8) & 0xffu), a) + scalePairs((d >> 8) & 0x00ff00ffu, k);
        const uint32_t mixed = (ag << 8) | rb;
        // Fully opaque shows the source, fully clear keeps the target.
        const uint32_t opaque = 0u - static_cast<uint32_t>(a == 255u);
        const uint32_t clear = 0u - static_cast<uint32_t>(a == 0u);
        const uint32_t blended = (s & opaque) | (mixed & ~opaque);
        out[i] = (d & clear) | (blended & ~clear);
    }
}

}  // namespace

void PixelBlit::blend(const Pixels& target, int clipX0, int clipY0, int clipX1, int clipY1,
                      const Pixels& source, int srcX, int srcY, int dstX, int dstY, int w, int h) {
    if (!target.pixels || !source.pixels) return;
    // Cut the source rectangle to the source, then the destination to the
    // clip and the target, moving the other side with it.
    auto cut = [&](int& s, int& d, int& n, int sMax, int dMin, int dMax) {
        if (s < 0) {
            d -= s;
            n += s;
            s = 0;
        }
        n = std::min(n, sMax - s);
        if (d < dMin) {
            s += dMin - d;
            n -= dMin - d;
            d = dMin;
        }
        n = std::min(n, dMax - d);
    };
    cut(srcX, dstX, w, source.width, std::max(0, clipX0), std::min(target.width, clipX1));
    cut(srcY, dstY, h, source.height, std::max(0, clipY0), std::min(target.height, clipY1));
    if (w <= 0 || h <= 0) return;
    for (int y = 0; y < h; ++y) {
        uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(dstY + y) * target.pitch + dstX;
        const uint32_t* in = source.pixels + static_cast<std::ptrdiff_t>(srcY + y) * source.pitch + srcX;
        blendRow(out, in, w);
    }
}

}  // namespace engine

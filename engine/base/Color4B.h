// An RGBA colour, one byte per channel.
#pragma once

#include <cstdint>

#include "engine/base/Color3B.h"

namespace engine {

// Adds alpha to Color3B: one constructor joins a Color3B with an alpha, and rgb() goes back by
// dropping it. The default is white with alpha 255. Equality includes alpha, so two colours with
// equal rgb() can still differ.
struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    constexpr Color4B(const Color3B& c, uint8_t aa) : r(c.r), g(c.g), b(c.b), a(aa) {}

    constexpr Color3B rgb() const { return {r, g, b}; }
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE;
    static const Color4B BLACK;
};

inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};

}  // namespace engine

// Source and destination blend factors of a drawn picture, with the values of
// the GL constants so a renderer can pass them on unchanged.
#pragma once

#include <cstdint>

namespace engine {

struct BlendFunc {
    static constexpr uint32_t ZERO = 0;
    static constexpr uint32_t ONE = 1;
    static constexpr uint32_t SRC_ALPHA = 0x0302;
    static constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;

    uint32_t src = SRC_ALPHA;
    uint32_t dst = ONE_MINUS_SRC_ALPHA;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Normal alpha blending of premultiplied pictures.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // Normal alpha blending of straight-alpha pictures (the default).
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    // Light adds up (glows, flashes).
    static const BlendFunc ADDITIVE;
    static const BlendFunc DISABLE;
};

inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFunc::ONE, BlendFunc::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFunc::SRC_ALPHA,
                                                              BlendFunc::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{BlendFunc::SRC_ALPHA, BlendFunc::ONE};
inline constexpr BlendFunc BlendFunc::DISABLE{BlendFunc::ONE, BlendFunc::ZERO};

}  // namespace engine

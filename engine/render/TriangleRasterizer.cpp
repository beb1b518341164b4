#include "engine/render/TriangleRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace engine {
namespace {

using Blend = TriangleRasterizer::Blend;

// Texture coordinates step in 32.32 fixed point: exact enough over any span
// (an error of 2^-32 texel a pixel) and one add per pixel.
constexpr int kFracBits = 32;
constexpr double kOne = 4294967296.0;

inline uint32_t div255(uint32_t v) {
    return v / 255u;
}

// The texel modulated by the colour, as SDL's software renderer tints.
inline void modulate(uint32_t texel, const TriangleRasterizer::Color& c, uint32_t* r, uint32_t* g,
                     uint32_t* b, uint32_t* a) {
    *a = div255(((texel >> 24) & 0xffu) * c.a);
    *r = div255(((texel >> 16) & 0xffu) * c.r);
    *g = div255(((texel >> 8) & 0xffu) * c.g);
    *b = div255((texel & 0xffu) * c.b);
}

template <Blend kMode>
inline uint32_t blendPixel(uint32_t dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    const uint32_t da = dst >> 24, dr = (dst >> 16) & 0xffu, dg = (dst >> 8) & 0xffu, db = dst & 0xffu;
    uint32_t or_ = r, og = g, ob = b, oa = a;
    switch (kMode) {
        case Blend::None:
            break;
        case Blend::Blend:
            or_ = div255(r * a + dr * (255u - a));
            og = div255(g * a + dg * (255u - a));
            ob = div255(b * a + db * (255u - a));
            oa = a + div255(da * (255u - a));
            break;
        case Blend::Add:
            or_ = std::min(255u, dr + div255(r * a));
            og = std::min(255u, dg + div255(g * a));
            ob = std::min(255u, db + div255(b * a));
            oa = da;
            break;
        case Blend::Mod:
            or_ = div255(r * dr);
            og = div255(g * dg);
            ob = div255(b * db);
            oa = da;
            break;
        case Blend::Mul:
            or_ = std::min(255u, div255(r * dr + dr * (255u - a)));
            og = std::min(255u, div255(g * dg + dg * (255u - a)));
            ob = std::min(255u, div255(b * db + db * (255u - a)));
            oa = da;
            break;
    }
    return (oa << 24) | (or_ << 16) | (og << 8) | ob;
}

// One edge of the quad: E(x, y) = ax·x + ay·y + c, positive inside.
struct Edge {
    double ax, ay, c;
};

// The affine map of a texture coordinate over the target: value at (x, y).
struct Plane {
    double base, dx, dy;
    double at(double x, double y) const { return base + dx * x + dy * y; }
};

// A span of one row: pixels [x0, x1) at row y, the texture walk starting at
// (u, v) with steps (du, dv) in 32.32 fixed point.
struct Span {
    uint32_t* out;
    int count;
    int64_t u, v, du, dv;
};

template <Blend kMode>
void fillSpan(uint32_t* out, int count, const TriangleRasterizer::Color& c) {
    const uint32_t r = c.r, g = c.g, b = c.b, a = c.a;
    if (kMode == Blend::None) {
        std::fill(out, out + count, (a << 24) | (r << 16) | (g << 8) | b);
        return;
    }
    for (int i = 0; i < count; ++i) out[i] = blendPixel<kMode>(out[i], r, g, b, a);
}

// kClamp: some step of the span may leave the texture (at its very edges,
// by rounding), so each texel index is clamped.
template <Blend kMode, bool kPlain, bool kClamp>
void textureSpan(const Span& s, const TriangleRasterizer::Texture& t, const TriangleRasterizer::Color& c) {
    // Locals, so the stores to the target cannot be taken to change them.
    const int64_t maxX = t.width - 1, maxY = t.height - 1, width = t.width;
    const uint32_t* const texels = t.pixels;
    uint32_t* const out = s.out;
    const int count = s.count;
    const int64_t du = s.du, dv = s.dv;
    int64_t u = s.u, v = s.v;
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        int64_t tx = u >> kFracBits, ty = v >> kFracBits;
        if (kClamp) {
            tx = std::min(std::max<int64_t>(tx, 0), maxX);
            ty = std::min(std::max<int64_t>(ty, 0), maxY);
        }
        const uint32_t texel = texels[ty * width + tx];
        if (kPlain && kMode == Blend::None) {
            out[i] = texel;
            continue;
        }
        uint32_t r, g, b, a;
        if (kPlain) {
            a = texel >> 24;
            r = (texel >> 16) & 0xffu;
            g = (texel >> 8) & 0xffu;
            b = texel & 0xffu;
        } else {
            modulate(texel, c, &r, &g, &b, &a);
        }
        out[i] = blendPixel<kMode>(out[i], r, g, b, a);
    }
}

// The steps i in [*lo, *hi) of x0 + i·dx (i < n) that stay in [0, limit].
void stepsInside(int64_t x0, int64_t dx, int64_t limit, int n, int* lo, int* hi) {
    auto inside = [&](int i) {
        const int64_t x = x0 + dx * i;
        return x >= 0 && x <= limit;
    };
    int a = 0, b = n;
    if (dx == 0) {
        if (!inside(0)) b = 0;
    } else {
        // Solved in floating point, then settled exactly.
        const double d = static_cast<double>(dx);
        double first = (dx > 0 ? -static_cast<double>(x0) : static_cast<double>(limit - x0)) / d;
        double last = (dx > 0 ? static_cast<double>(limit - x0) : -static_cast<double>(x0)) / d;
        a = static_cast<int>(std::max(0.0, std::min(static_cast<double>(n), std::ceil(first))));
        b = static_cast<int>(std::max(0.0, std::min(static_cast<double>(n), std::floor(last) + 1)));
        while (a < b && !inside(a)) ++a;
        while (a > 0 && inside(a - 1)) --a;
        while (b > a && !inside(b - 1)) --b;
        while (b < n && inside(b)) ++b;
    }
    *lo = std::max(*lo, a);
    *hi = std::min(*hi, b);
}

// The span in up to three pieces: steps that may leave the texture (at its
// edges, by rounding) clamp each texel index, the rest run without checks.
template <Blend kMode, bool kPlain>
void drawSpan(const Span& s, const TriangleRasterizer::Texture& t, const TriangleRasterizer::Color& c) {
    int lo = 0, hi = s.count;
    stepsInside(s.u, s.du, (static_cast<int64_t>(t.width) << kFracBits) - 1, s.count, &lo, &hi);
    stepsInside(s.v, s.dv, (static_cast<int64_t>(t.height) << kFracBits) - 1, s.count, &lo, &hi);
    if (hi <= lo) {
        textureSpan<kMode, kPlain, true>(s, t, c);
        return;
    }
    auto piece = [&](int from, int to) {
        Span p = s;
        p.out = s.out + from;
        p.count = to - from;
        p.u = s.u + s.du * from;
        p.v = s.v + s.dv * from;
        return p;
    };
    if (lo > 0) textureSpan<kMode, kPlain, true>(piece(0, lo), t, c);
    textureSpan<kMode, kPlain, false>(piece(lo, hi), t, c);
    if (hi < s.count) textureSpan<kMode, kPlain, true>(piece(hi, s.count), t, c);
}

template <Blend kMode>
void drawSpanMode(const Span& s, const TriangleRasterizer::Texture& t, const TriangleRasterizer::Color& c) {
    const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    if (plain) {
        drawSpan<kMode, true>(s, t, c);
    } else {
        drawSpan<kMode, false>(s, t, c);
    }
}

// Calls f with the blend mode as a compile-time constant, so each mode gets
// its own inner loop.
template <class F>
void withBlend(Blend mode, F&& f) {
    switch (mode) {
        case Blend::None:
            f(std::integral_constant<Blend, Blend::None>{});
            break;
        case Blend::Blend:
            f(std::integral_constant<Blend, Blend::Blend>{});
            break;
        case Blend::Add:
            f(std::integral_constant<Blend, Blend::Add>{});
            break;
        case Blend::Mod:
            f(std::integral_constant<Blend, Blend::Mod>{});
            break;
        case Blend::Mul:
            f(std::integral_constant<Blend, Blend::Mul>{});
            break;
    }
}

void dispatchSpan(Blend mode, const Span& s, const TriangleRasterizer::Texture& t,
                  const TriangleRasterizer::Color& c) {
    withBlend(mode, [&](auto m) { drawSpanMode<decltype(m)::value>(s, t, c); });
}

void dispatchFill(Blend mode, uint32_t* out, int count, const TriangleRasterizer::Color& c) {
    withBlend(mode, [&](auto m) { fillSpan<decltype(m)::value>(out, count, c); });
}

// ceil(t) as an int, for bounds that may lie far outside any picture.
int ceilBound(double t) {
    if (!(t > -1e9)) return -1000000000;
    if (!(t < 1e9)) return 1000000000;
    return static_cast<int>(std::ceil(t));
}

}  // namespace

long TriangleRasterizer::drawQuad(const Target& target, const Texture* texture, const Vec2 pos[4],
                                  const Vec2 uv[4], Color color, Blend blend) {
    // Corners in order around the quad: TL, TR, BR, BL.
    const Vec2 ring[4] = {pos[0], pos[1], pos[3], pos[2]};
    const Vec2 ringUv[4] = {uv[0], uv[1], uv[3], uv[2]};
    return drawConvex(target, texture, ring, ringUv, 4, color, blend);
}

long TriangleRasterizer::drawTriangle(const Target& target, const Texture* texture, const Vec2 pos[3],
                                      const Vec2 uv[3], Color color, Blend blend) {
    return drawConvex(target, texture, pos, uv, 3, color, blend);
}

long TriangleRasterizer::drawConvex(const Target& target, const Texture* texture, const Vec2* pos,
                                    const Vec2* uv, int n, Color color, Blend blend) {
    if (!target.pixels || target.width <= 0 || target.height <= 0) return 0;
    const int cx0 = std::max(0, target.clipX0), cy0 = std::max(0, target.clipY0);
    const int cx1 = std::min(target.width, target.clipX1), cy1 = std::min(target.height, target.clipY1);
    if (cx1 <= cx0 || cy1 <= cy0) return 0;
    double px[4], py[4];
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(pos[i].x) || !std::isfinite(pos[i].y)) return 0;
        px[i] = pos[i].x;
        py[i] = pos[i].y;
    }
    double area2 = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        area2 += px[i] * py[j] - px[j] * py[i];
    }
    if (!(std::fabs(area2) >= 1e-6)) return 0;  // edge-on: nothing to see
    const double orient = area2 > 0 ? 1.0 : -1.0;
    Edge edges[4];
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const double ex = px[j] - px[i], ey = py[j] - py[i];
        // Positive on the inner side whichever way the corners wind.
        edges[i] = {-ey * orient, ex * orient, (ey * px[i] - ex * py[i]) * orient};
    }

    const bool textured = texture && texture->pixels && texture->width > 0 && texture->height > 0;
    Plane pu{0, 0, 0}, pv{0, 0, 0};
    if (textured) {
        // The affine map through the first three corners.
        const double e1x = pos[1].x - pos[0].x, e1y = pos[1].y - pos[0].y;
        const double e2x = pos[2].x - pos[0].x, e2y = pos[2].y - pos[0].y;
        const double det = e1x * e2y - e1y * e2x;
        if (!(std::fabs(det) >= 1e-9)) return 0;
        auto plane = [&](double t0, double t1, double t2) {
            const double d1 = t1 - t0, d2 = t2 - t0;
            Plane p;
            p.dx = (d1 * e2y - d2 * e1y) / det;
            p.dy = (d2 * e1x - d1 * e2x) / det;
            p.base = t0 - p.dx * pos[0].x - p.dy * pos[0].y;
            return p;
        };
        pu = plane(uv[0].x, uv[1].x, uv[2].x);
        pv = plane(uv[0].y, uv[1].y, uv[2].y);
    }

    const double minY = *std::min_element(py, py + n);
    const double maxY = *std::max_element(py, py + n);
    const int y0 = std::max(cy0, ceilBound(minY - 0.5));
    const int y1 = std::min(cy1, ceilBound(maxY - 0.5));
    long written = 0;
    for (int y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        int lo = cx0, hi = cx1;
        for (int i = 0; i < n; ++i) {
            const Edge& e = edges[i];
            // Inside: ax·xc + k ≥ 0 on a left edge, > 0 on a right one.
            const double k = e.ay * yc + e.c;
            if (e.ax > 0) {
                lo = std::max(lo, ceilBound(-k / e.ax - 0.5));
            } else if (e.ax < 0) {
                hi = std::min(hi, ceilBound(-k / e.ax - 0.5));
            } else if (k < 0 || (k == 0 && !(e.ay > 0))) {
                hi = lo;  // beyond a horizontal edge (a bottom edge is exclusive)
            }
        }
        if (hi <= lo) continue;
        uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + lo;
        const int count = hi - lo;
        written += count;
        if (!textured) {
            dispatchFill(blend, out, count, color);
            continue;
        }
        const double xs = lo + 0.5;
        const double us = pu.at(xs, yc), vs = pv.at(xs, yc);
        auto fixed = [](double t) {
            return static_cast<int64_t>(std::floor(std::min(std::max(t, -1e6), 1e6) * kOne));
        };
        const Span span{out, count, fixed(us), fixed(vs), fixed(pu.dx), fixed(pv.dx)};
        dispatchSpan(blend, span, *texture, color);
    }
    return written;
}

}  // namespace engine

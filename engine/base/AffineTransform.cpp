/*
 * Builds, composes and inverts 2D transforms, returning new values and leaving the operands
 * unchanged.
 */
#include "engine/base/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

AffineTransform AffineTransform::rotation(float degrees) {
    const double radians = degrees * M_PI / 180.0;
    const float cs = static_cast<float>(std::cos(radians));
    const float sn = static_cast<float>(std::sin(radians));
    // Clockwise with y up: (1, 0) turns towards (0, -1).
    return {cs, -sn, sn, cs, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& f) const {
    // The first transform's offset also passes through this one's matrix: scaling(2, 2) after
    // translation(3, 0) has tx 6, the other way round 3.
    return {a * f.a + c * f.b, b * f.a + d * f.b,        a * f.c + c * f.d,
            b * f.c + d * f.d, a * f.tx + c * f.ty + tx, b * f.tx + d * f.ty + ty};
}

bool AffineTransform::isInvertible() const {
    return a * d - b * c != 0.0f;
}

AffineTransform AffineTransform::invert() const {
    const float det = a * d - b * c;
    // The identity is also a genuine inverse, so only isInvertible tells the two cases apart.
    if (det == 0.0f) return IDENTITY;
    const float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    // A turn can make any corner the extreme, so all four are mapped: a 2 × 1 box at the origin
    // turned 90° spans x 0..1, y -2..0.
    const Vec2 p[4] = {applyToPoint({r.getMinX(), r.getMinY()}), applyToPoint({r.getMaxX(), r.getMinY()}),
                       applyToPoint({r.getMinX(), r.getMaxY()}), applyToPoint({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine

// A 3D vector (3D rotations in degrees, model positions).
#pragma once

namespace engine {

// Provides per-component sums, differences and scaling, each returning a new vector, and exact
// comparison without tolerance. ZERO is declared inside the struct and defined after it, since a
// constexpr object needs the complete type.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vec3& o) const { return !(*this == o); }

    static const Vec3 ZERO;
};

inline constexpr Vec3 Vec3::ZERO{0.0f, 0.0f, 0.0f};

}  // namespace engine

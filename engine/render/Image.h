// A picture in memory: width × height pixels of straight-alpha RGBA, rows
// from the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Color4B.h"

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width × height × 4 bytes

    bool empty() const { return width <= 0 || height <= 0; }

    // The pixel at column x, row y (row 0 at the top); transparent black
    // outside the picture.
    Color4B pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return Color4B(0, 0, 0, 0);
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return Color4B(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    }
};

}  // namespace engine

// Unscaled blended copies into pixels: SDL's software blend, bit for bit,
// cut to the source, the target and the clip.
#include "engine/render/PixelBlit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Each part must be at most 255, or its upper bits would spill into the next one.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

TEST(PixelBlitTest, BlendsAsSdlsSoftwareRendererForEveryAlpha) {
    // 256 × 64 source: alpha along x, colours along y; a patterned destination.
    constexpr int kW = 256, kH = 64;
    std::vector<uint32_t> src(kW * kH), dst(kW * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // v runs from 0 to 252 in steps of 4. Row 1 has v = 4, so its source colour is red 4,
            // green 251, blue 28, and at x = 100 the destination alpha is 300 & 255 = 44.
            const uint32_t v = static_cast<uint32_t>(y * 4);
            src[static_cast<size_t>(y * kW + x)] = argb(static_cast<uint32_t>(x), v, 255 - v, (v * 7) & 255);
            dst[static_cast<size_t>(y * kW + x)] =
                argb((static_cast<uint32_t>(x) * 3) & 255, 255 - v, (v * 5) & 255, v);
        }
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kW, kH);
    ASSERT_NE(texture, nullptr);
    SDL_UpdateTexture(texture, nullptr, src.data(), kW * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    for (int y = 0; y < kH; ++y) {
        // SDL gets its copy of dst before blend changes dst in place below. The copy goes row by
        // row because pitch is in bytes and may include padding at the end of a row.
        std::copy(dst.begin() + y * kW, dst.begin() + (y + 1) * kW,
                  static_cast<uint32_t*>(surface->pixels) + y * surface->pitch / 4);
    }
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    // SDL may queue drawing commands, so the surface is read only after a flush.
    SDL_RenderFlush(renderer);

    PixelBlit::blend({dst.data(), kW, kH, kW}, 0, 0, kW, kH, {src.data(), kW, kH, kW}, 0, 0, 0, 0, kW, kH);
    int differ = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint32_t want = static_cast<uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
            const uint32_t got = dst[static_cast<size_t>(y * kW + x)];
            // Each mismatch is counted, but only the first five are printed. The coordinates go
            // out before std::hex and so stay decimal.
            if (got != want && ++differ <= 5) {
                ADD_FAILURE() << "alpha " << x << " row " << y << ": got " << std::hex << got << ", SDL "
                              << want;
            }
        }
    }
    EXPECT_EQ(differ, 0);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

TEST(PixelBlitTest, CopiesAreCutToSourceTargetAndClip) {
    // A 4 × 4 opaque source whose pixel (x, y) is x + 10·y, onto 8 × 8.
    std::vector<uint32_t> src(16);
    for (int i = 0; i < 16; ++i)
        src[static_cast<size_t>(i)] = argb(255, 0, 0, static_cast<uint32_t>(i % 4 + 10 * (i / 4)));
    // clip holds left, top, right and bottom, with the last two exclusive. (sx, sy) is the source
    // corner, (dx, dy) the target corner, and w and h the size asked for.
    struct Case {
        const char* name;
        int clip[4];
        int sx, sy, dx, dy, w, h;
        std::vector<int> drawn;  // target pixel y·8 + x → source value, in order of the target
    };
    // When the copy is cut on the left or top, the source start must move along with the target.
    // At target (-3, -3) only source pixel (3, 3), value 33, lands on index 0. The clip row leaves
    // x = 3 and y = 3 to 4, which with the target at (2, 2) are source pixels (1, 1) and (1, 2),
    // values 11 and 21. A source x of -1 skips one target column, so value 0 lands on index 1.
    const std::vector<Case> cases = {
        {"inside", {0, 0, 8, 8}, 0, 0, 2, 3, 2, 1, {3 * 8 + 2, 0, 3 * 8 + 3, 1}},
        {"off the top-left", {0, 0, 8, 8}, 0, 0, -3, -3, 4, 4, {0, 33}},
        {"off the bottom-right", {0, 0, 8, 8}, 0, 0, 7, 7, 4, 4, {63, 0}},
        {"clip", {3, 3, 4, 5}, 0, 0, 2, 2, 4, 4, {3 * 8 + 3, 11, 4 * 8 + 3, 21}},
        {"past the source", {0, 0, 8, 8}, 2, 3, 0, 0, 5, 5, {0, 32, 1, 33}},
        {"before the source", {0, 0, 8, 8}, -1, 0, 0, 0, 2, 1, {1, 0}},
        {"nothing", {0, 0, 8, 8}, 0, 0, 8, 0, 4, 4, {}},
    };
    for (const Case& k : cases) {
        // The source has no red or green, so this background differs from each source pixel and a
        // drawn pixel can be told from an untouched one.
        std::vector<uint32_t> dst(64, argb(255, 1, 1, 1));
        PixelBlit::blend({dst.data(), 8, 8, 8}, k.clip[0], k.clip[1], k.clip[2], k.clip[3],
                         {src.data(), 4, 4, 4}, k.sx, k.sy, k.dx, k.dy, k.w, k.h);
        std::vector<int> drawn;
        for (int i = 0; i < 64; ++i) {
            if (dst[static_cast<size_t>(i)] != argb(255, 1, 1, 1)) {
                drawn.push_back(i);
                // The source is opaque, so its value arrives unchanged in the blue byte.
                drawn.push_back(static_cast<int>(dst[static_cast<size_t>(i)] & 0xffu));
            }
        }
        EXPECT_EQ(drawn, k.drawn) << k.name;
    }
}

}  // namespace
}  // namespace engine

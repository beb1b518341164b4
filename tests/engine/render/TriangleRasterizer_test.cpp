// Turned quads drawn straight into pixels: which pixels a quad covers, which
// texel each one shows, clipping, shapes without area and every blend mode.
#include "engine/render/TriangleRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

using Blend = TriangleRasterizer::Blend;

// Background of a fresh Canvas. Its blue is 0x30 while Checker's texels have blue 0, so a drawn
// texel can't be mistaken for an untouched pixel. A new test colour must differ from this value
// too, or changed() will miss it.
constexpr uint32_t kClear = 0xff102030u;

// Channels are shifted without masking, so each argument must be 0 to 255; 256 for green would add
// 1 to red.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Owns the pixels that target points into. A copied Canvas would carry a target still aimed at the
// source's buffer, and resizing pixels could leave the pointer dangling, so tests build one in
// place and only overwrite its contents.
struct Canvas {
    explicit Canvas(int w, int h) : pixels(static_cast<size_t>(w * h), kClear) {
        target.pixels = pixels.data();
        target.width = w;
        target.height = h;
        // The pitch counts pixels, not bytes: rows follow each other without padding, which is the
        // layout at() indexes.
        target.pitch = w;
        target.clipX1 = w;
        target.clipY1 = h;
    }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * target.width + x)]; }
    // Compares with kClear, so it means something only while the canvas started from that fill.
    // Tests that refill the pixels check them another way.
    int changed() const {
        int n = 0;
        for (uint32_t p : pixels) n += p != kClear;
        return n;
    }
    std::vector<uint32_t> pixels;
    TriangleRasterizer::Target target;
};

// 4 × 4 texels, each a different opaque colour: (x, y) → red 10 + x, green 20 + y.
struct Checker {
    // Fills row by row, (x, y) at index y * 4 + x. The texture borrows texels, so the Checker has
    // to outlive each draw that uses it.
    Checker() : texels(16) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) texels[static_cast<size_t>(y * 4 + x)] = texel(x, y);
        }
        texture = {texels.data(), 4, 4};
    }
    // Static, so the case tables can name an expected colour without a Checker at hand: texel(3,
    // 1) is red 13, green 21.
    static uint32_t texel(int x, int y) {
        return argb(255, 10 + static_cast<uint32_t>(x), 20 + static_cast<uint32_t>(y), 0);
    }
    std::vector<uint32_t> texels;
    TriangleRasterizer::Texture texture;
};

// The neutral tint: 255 in each channel leaves the texel's colour and alpha as they are.
const TriangleRasterizer::Color kPlain{255, 255, 255, 255};

// Corners TL, TR, BL, BR of an axis-aligned rectangle, and the whole 4 × 4
// texture on it.
void rectQuad(float x0, float y0, float x1, float y1, Vec2 pos[4], Vec2 uv[4]) {
    pos[0] = Vec2(x0, y0);
    pos[1] = Vec2(x1, y0);
    pos[2] = Vec2(x0, y1);
    pos[3] = Vec2(x1, y1);
    // Texture coordinates are in texels, not 0 to 1: u = 4 is the right edge of the last column of
    // a 4-texel row.
    uv[0] = Vec2(0, 0);
    uv[1] = Vec2(4, 0);
    uv[2] = Vec2(0, 4);
    uv[3] = Vec2(4, 4);
}

TEST(TriangleRasterizerTest, QuadsCoverPixelCentresAndShowTheTexelUnderThem) {
    Checker checker;
    struct Probe {
        int x, y;
        uint32_t want;  // kClear: not drawn
    };
    // Corners come in rectQuad's order, TL, TR, BL, BR as the texture sees them, so moving them
    // round the same square turns or mirrors the picture. In the first case pixel (4, 7) has its
    // centre at (4.5, 7.5), which maps to ((4.5 − 2) / 2, (7.5 − 2) / 2) = (1.25, 2.75), texel (1,
    // 2).
    struct Case {
        const char* name;
        Vec2 pos[4];
        std::vector<Probe> probes;
        int covered;
    };
    const uint32_t c = kClear;
    const std::vector<Case> cases = {
        {"two pixels a texel",
         {Vec2(2, 2), Vec2(10, 2), Vec2(2, 10), Vec2(10, 10)},
         {{2, 2, Checker::texel(0, 0)},
          {9, 2, Checker::texel(3, 0)},
          {2, 9, Checker::texel(0, 3)},
          {9, 9, Checker::texel(3, 3)},
          {4, 7, Checker::texel(1, 2)},
          {1, 2, c},
          {10, 2, c},
          {2, 1, c},
          {2, 10, c}},
         64},
        // Pixel centres at x.5: an edge at 2.4 takes column 2, one at 2.6 leaves it.
        {"edges between pixel centres",
         {Vec2(2.4f, 2.6f), Vec2(6.6f, 2.6f), Vec2(2.4f, 6.4f), Vec2(6.6f, 6.4f)},
         {{2, 3, Checker::texel(0, 0)}, {6, 5, Checker::texel(3, 3)}, {2, 2, c}, {7, 3, c}, {2, 6, c}},
         5 * 3},
        // Turned a quarter clockwise: the texture's top row runs down the right side.
        {"quarter turn",
         {Vec2(10, 2), Vec2(10, 10), Vec2(2, 2), Vec2(2, 10)},
         {{9, 2, Checker::texel(0, 0)}, {9, 9, Checker::texel(3, 0)}, {2, 2, Checker::texel(0, 3)}},
         64},
        {"mirrored",
         {Vec2(10, 2), Vec2(2, 2), Vec2(10, 10), Vec2(2, 10)},
         {{9, 2, Checker::texel(0, 0)}, {2, 2, Checker::texel(3, 0)}},
         64},
    };
    for (const Case& k : cases) {
        Canvas canvas(16, 16);
        Vec2 unused[4], uv[4];
        // Only the texture coordinates are wanted here; the positions come from the case.
        rectQuad(0, 0, 1, 1, unused, uv);
        const long n =
            TriangleRasterizer::drawQuad(canvas.target, &checker.texture, k.pos, uv, kPlain, Blend::None);
        // The returned count and the canvas are checked separately: with Blend::None a second
        // write of the same colour leaves no trace in changed().
        EXPECT_EQ(n, k.covered) << k.name;
        EXPECT_EQ(canvas.changed(), k.covered) << k.name;
        for (const Probe& p : k.probes) {
            EXPECT_EQ(canvas.at(p.x, p.y), p.want) << k.name << " at " << p.x << "," << p.y;
        }
    }
}

TEST(TriangleRasterizerTest, TrianglesSharingAnEdgeDrawEachPixelOnce) {
    // Additive light of 1 a draw: a pixel drawn twice would show 2.
    Canvas canvas(32, 32);
    // Starts from black because the blue channel serves as the draw counter; kClear's own blue
    // would hide it.
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), argb(255, 0, 0, 0));
    const TriangleRasterizer::Color one{1, 1, 1, 255};
    const Vec2 centre(15.3f, 14.7f);
    // The corners go round the centre in order, so triangle i shares the edge from the centre to
    // ring[i + 1] with its neighbour, and % 4 joins the last to the first. Fractional positions
    // make the shared edges slant across pixels, and the whole ring lies inside the canvas, so
    // clipping plays no part.
    const Vec2 ring[4] = {Vec2(3.2f, 2.9f), Vec2(28.6f, 4.1f), Vec2(27.4f, 29.5f), Vec2(2.1f, 27.8f)};
    const Vec2 uv[3] = {Vec2(), Vec2(), Vec2()};
    long total = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2 tri[3] = {centre, ring[i], ring[(i + 1) % 4]};
        total += TriangleRasterizer::drawTriangle(canvas.target, nullptr, tri, uv, one, Blend::Add);
    }
    int lit = 0;
    for (uint32_t p : canvas.pixels) {
        ASSERT_LE(p & 0xffu, 1u) << "a pixel drawn twice";
        // After the check above blue is 0 or 1, so the sum is the number of lit pixels, to be
        // compared with what the four calls returned.
        lit += static_cast<int>(p & 0xffu);
    }
    EXPECT_EQ(lit, total);
    EXPECT_GT(lit, 500);  // the quad's area is about 640 pixels
    EXPECT_LT(lit, 700);
}

TEST(TriangleRasterizerTest, DrawingStaysInsideTheTargetAndTheClip) {
    Checker checker;
    struct Case {
        const char* name;
        // The first pair is inclusive and the second exclusive: {2, 3, 5, 6} keeps columns 2 to 4
        // and rows 3 to 5, 9 pixels. Clipping must not shift the texture: pixel (2, 3) still shows
        // texel (1, 1), since (2.5, 3.5) · 4 / 8 = (1.25, 1.75).
        int clip[4];    // x0, y0, x1, y1
        float quad[4];  // x0, y0, x1, y1
        int covered;
        int x, y;  // a drawn pixel
        uint32_t want;
    };
    const std::vector<Case> cases = {
        // 16 × 16 quad from (-8, -8): only its bottom-right quarter is on the 8 × 8 target.
        {"off the top-left", {0, 0, 8, 8}, {-8, -8, 8, 8}, 64, 0, 0, Checker::texel(2, 2)},
        {"off the bottom-right", {0, 0, 8, 8}, {4, 4, 20, 20}, 16, 7, 7, Checker::texel(0, 0)},
        {"clip rectangle", {2, 3, 5, 6}, {0, 0, 8, 8}, 9, 2, 3, Checker::texel(1, 1)},
        {"clip beyond the target", {-5, -5, 50, 50}, {0, 0, 8, 8}, 64, 7, 7, Checker::texel(3, 3)},
        {"far outside", {0, 0, 8, 8}, {100, 100, 200, 200}, 0, 0, 0, kClear},
        // Corners far beyond the target, as a large turned card has.
        {"huge", {0, 0, 8, 8}, {-1e6f, -1e6f, 1e6f, 1e6f}, 64, 3, 3, Checker::texel(2, 2)},
    };
    for (const Case& k : cases) {
        Canvas canvas(8, 8);
        // Replaces the full-canvas clip set by the constructor. Values outside the 8 × 8 target
        // are passed on as they are, so drawQuad itself has to keep within the buffer.
        canvas.target.clipX0 = k.clip[0];
        canvas.target.clipY0 = k.clip[1];
        canvas.target.clipX1 = k.clip[2];
        canvas.target.clipY1 = k.clip[3];
        Vec2 pos[4], uv[4];
        rectQuad(k.quad[0], k.quad[1], k.quad[2], k.quad[3], pos, uv);
        const long n =
            TriangleRasterizer::drawQuad(canvas.target, &checker.texture, pos, uv, kPlain, Blend::None);
        EXPECT_EQ(n, k.covered) << k.name;
        EXPECT_EQ(canvas.changed(), k.covered) << k.name;
        EXPECT_EQ(canvas.at(k.x, k.y), k.want) << k.name;
    }
}

TEST(TriangleRasterizerTest, ShapesWithoutAreaDrawNothing) {
    Checker checker;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The coordinates span the whole texture, so an empty result comes from the positions alone.
    const Vec2 uv[4] = {Vec2(0, 0), Vec2(4, 0), Vec2(0, 4), Vec2(4, 4)};
    struct Case {
        const char* name;
        Vec2 pos[4];
        bool quad;
    };
    // Triangle cases pad the fourth corner with Vec2(), which isn't part of the shape. In the last
    // case a single NaN must drop the whole quad, although its other three corners enclose an area
    // of 32 pixels.
    const std::vector<Case> cases = {
        {"triangle on a line", {Vec2(1, 1), Vec2(5, 5), Vec2(9, 9), Vec2()}, false},
        {"triangle on a point", {Vec2(3, 3), Vec2(3, 3), Vec2(3, 3), Vec2()}, false},
        {"quad seen edge-on", {Vec2(2, 2), Vec2(2, 2), Vec2(2, 9), Vec2(2, 9)}, true},
        {"zero-height quad", {Vec2(1, 4), Vec2(9, 4), Vec2(1, 4), Vec2(9, 4)}, true},
        {"not a number", {Vec2(nan, 1), Vec2(9, 1), Vec2(1, 9), Vec2(9, 9)}, true},
    };
    for (const Case& k : cases) {
        Canvas canvas(12, 12);
        const long n = k.quad ? TriangleRasterizer::drawQuad(canvas.target, &checker.texture, k.pos, uv,
                                                             kPlain, Blend::None)
                              : TriangleRasterizer::drawTriangle(canvas.target, &checker.texture, k.pos, uv,
                                                                 kPlain, Blend::None);
        EXPECT_EQ(n, 0) << k.name;
        EXPECT_EQ(canvas.changed(), 0) << k.name;
    }
}

TEST(TriangleRasterizerTest, ColourAndBlendModesFollowSdlsEquations) {
    // One texel (a, r, g, b) drawn over a destination pixel, tinted by `tint`.
    struct Case {
        const char* name;
        Blend blend;
        uint32_t texel;
        TriangleRasterizer::Color tint;
        uint32_t dst;
        uint32_t want;
    };
    // Alpha 200 rather than 255 shows what each mode does to the destination's alpha: None
    // replaces it, Blend mixes it, and Add, Mod and Mul keep 200.
    const uint32_t dst = argb(200, 100, 50, 0);
    // Expected values are exact and drop fractions: in "blend half" green is 0 + 50 · 127 / 255 =
    // 24.9, stored as 24, and alpha is 128 + 200 · 127 / 255, which gives 128 + 99 = 227.
    const std::vector<Case> cases = {
        {"none copies", Blend::None, argb(128, 255, 128, 0), kPlain, dst, argb(128, 255, 128, 0)},
        {"none tinted",
         Blend::None,
         argb(255, 200, 100, 50),
         {128, 255, 0, 255},
         dst,
         argb(255, 100, 100, 0)},
        // rgb = s·a/255 + d·(255 − a)/255, alpha = a + dA·(255 − a)/255
        {"blend half", Blend::Blend, argb(128, 255, 0, 255), kPlain, dst, argb(227, 177, 24, 128)},
        {"blend opaque", Blend::Blend, argb(255, 1, 2, 3), kPlain, dst, argb(255, 1, 2, 3)},
        {"blend clear", Blend::Blend, argb(0, 1, 2, 3), kPlain, dst, dst},
        {"blend by opacity",
         Blend::Blend,
         argb(255, 255, 255, 255),
         {255, 255, 255, 51},
         dst,
         argb(211, 131, 91, 51)},
        {"add saturates", Blend::Add, argb(255, 200, 100, 255), kPlain, dst, argb(200, 255, 150, 255)},
        {"add by alpha", Blend::Add, argb(128, 200, 100, 255), kPlain, dst, argb(200, 200, 100, 128)},
        {"mod", Blend::Mod, argb(255, 128, 255, 0), kPlain, dst, argb(200, 50, 50, 0)},
        // rgb = s·d/255 + d·(255 − a)/255
        {"mul", Blend::Mul, argb(128, 255, 0, 255), kPlain, dst, argb(200, 149, 24, 0)},
    };
    for (const Case& k : cases) {
        Canvas canvas(4, 4);
        std::fill(canvas.pixels.begin(), canvas.pixels.end(), k.dst);
        // Points straight at the case's texel, so k has to stay a reference into cases, or at
        // least live until the draw is done.
        const TriangleRasterizer::Texture texture{&k.texel, 1, 1};
        Vec2 pos[4], uv[4];
        rectQuad(0, 0, 4, 4, pos, uv);
        // rectQuad's coordinates suit a 4 × 4 texture; dividing by 4 brings them to 0 to 1, the
        // extent of this single texel.
        for (Vec2& t : uv) t = Vec2(t.x / 4, t.y / 4);
        TriangleRasterizer::drawQuad(canvas.target, &texture, pos, uv, k.tint, k.blend);
        EXPECT_EQ(canvas.at(2, 1), k.want) << k.name << ": got " << std::hex << canvas.at(2, 1);
    }
    // Without a texture the colour fills.
    Canvas canvas(4, 4);
    Vec2 pos[4], uv[4];
    rectQuad(0, 0, 4, 4, pos, uv);
    // Color lists alpha last while argb() takes it first, so {9, 8, 7, 255} is expected as
    // argb(255, 9, 8, 7).
    TriangleRasterizer::drawQuad(canvas.target, nullptr, pos, uv, {9, 8, 7, 255}, Blend::None);
    EXPECT_EQ(canvas.at(3, 3), argb(255, 9, 8, 7));
}

}  // namespace
}  // namespace engine

// Nine-slice sprites: insets, how the nine parts tile the picture and the
// drawn size, and where each part lies in an atlas texture.
#include "engine/scene/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <string>

#include "ViewsFixture.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

using Scale9SpriteTest = ViewsTest;

// Checks nine-slice sprites by rebuilding the expected 3 × 3 grid independently and comparing each
// part with it, within a tolerance of 0.001 because thirds of a size are not exact in floats. One
// test follows source and drawn rectangles through several insets and sizes, the other follows
// parts into the texture for an upright frame, a turned frame and a whole file. Picture and
// texture rows count down from the top, while drawn rectangles count up from the bottom, so the
// row order flips between them. The label passed along names the case and part in a failure.
void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3) << what;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3) << what;
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3) << what;
}

TEST_F(Scale9SpriteTest, PartsTileThePictureAndTheDrawnSize) {
    // The picture is 64 × 32. Widths left to right, heights top to bottom.
    struct Case {
        const char* what;
        bool byEdges;  // setInsets(l, t, r, b) instead of a centre rectangle
        // One Rect carries two meanings. With byEdges, Rect(10, 4, 30, 12) means left 10, top 4,
        // right 30 and bottom 12, not a position and a size.
        Rect insets;   // centre rectangle, or (l, t, r, b) when byEdges
        Size size;
        // For a centre rectangle, the right and bottom insets are what remains of the picture: (2,
        // 2, 2, 2) gives 64 − 2 − 2 = 60 and 32 − 2 − 2 = 28. A rectangle reaching outside is cut
        // to the picture first, so x from 50 to 150 becomes 50 to 64 and leaves a right inset of
        // 0.
        float l, t, r, b;        // insets in effect
        // Caps keep their size while they fit and the centre takes the rest: 200 − 2 − 60 = 138.
        // When they don't fit, they shrink in proportion: 10 + 30 = 40 points into a width of 20
        // gives 5 and 15, with nothing left for the centre.
        float cols[3], rows[3];  // drawn part sizes
    };
    const float third = 64.0f / 3.0f;
    const float thirdY = 32.0f / 3.0f;
    const Case cases[] = {
        {"zero insets: centre third",
         false,
         Rect::ZERO,
         Size(64, 32),
         third,
         thirdY,
         third,
         thirdY,
         {third, third, third},
         {thirdY, thirdY, thirdY}},
        {"centre rectangle (2, 2, 2, 2)",
         false,
         Rect(2, 2, 2, 2),
         Size(200, 100),
         2,
         2,
         60,
         28,
         {2, 138, 60},
         {2, 70, 28}},
        {"2 on every side, window-sized",
         true,
         Rect(2, 2, 2, 2),
         Size(720, 1280),
         2,
         2,
         2,
         2,
         {2, 716, 2},
         {2, 1276, 2}},
        {"smaller than the caps: caps shrink, no centre",
         true,
         Rect(10, 4, 30, 12),
         Size(20, 8),
         10,
         4,
         30,
         12,
         {5, 0, 15},
         {2, 0, 6}},
        {"centre beyond the picture is clamped",
         false,
         Rect(50, -3, 100, 40),
         Size(64, 32),
         50,
         0,
         0,
         0,
         {50, 14, 0},
         {0, 32, 0}},
    };
    for (const Case& c : cases) {
        Scale9Sprite* s = Scale9Sprite::create("engine/atlas.png");
        ASSERT_NE(s, nullptr);
        if (c.byEdges) {
            s->setInsets(c.insets.origin.x, c.insets.origin.y, c.insets.size.width, c.insets.size.height);
        } else {
            s->setCapInsets(c.insets);
        }
        // Resizing must not disturb the insets: the checks below still expect 10 and 30 in the
        // case where the caps are drawn at 5 and 15.
        s->setContentSize(c.size);
        EXPECT_EQ(s->getPreferredSize(), c.size) << c.what;
        EXPECT_NEAR(s->getInsetLeft(), c.l, 1e-3) << c.what;
        EXPECT_NEAR(s->getInsetTop(), c.t, 1e-3) << c.what;
        EXPECT_NEAR(s->getInsetRight(), c.r, 1e-3) << c.what;
        EXPECT_NEAR(s->getInsetBottom(), c.b, 1e-3) << c.what;

        // Source parts are cut by the full insets even when the drawn caps shrink. In the 20 × 8
        // case the centre source column is still 64 − 10 − 30 = 24 wide although its drawn width
        // is 0.
        const float srcCols[3] = {c.l, 64 - c.l - c.r, c.r};
        const float srcRows[3] = {c.t, 32 - c.t - c.b, c.b};
        float srcY = 0;                // picture rows run down from the top
        float dstTop = c.size.height;  // drawn rows run down from the top edge
        for (int row = 0; row < 3; ++row) {
            float srcX = 0;
            float dstX = 0;
            for (int col = 0; col < 3; ++col) {
                // Parts are numbered row by row from the top left, so 0 is the top-left corner, 4
                // the centre and 8 the bottom-right corner.
                const int i = row * 3 + col;
                const std::string what = std::string(c.what) + ", part " + std::to_string(i);
                expectRect(s->getSliceSourceRect(i), Rect(srcX, srcY, srcCols[col], srcRows[row]), what);
                // A drawn rectangle starts at its lower edge, hence the subtraction: at a height
                // of 100 with a top row of 2, the first row has y = 98.
                expectRect(s->getSliceDestRect(i), Rect(dstX, dstTop - c.rows[row], c.cols[col], c.rows[row]),
                           what);
                srcX += srcCols[col];
                dstX += c.cols[col];
            }
            // The columns must add up to the drawn width, leaving neither gap nor overlap; the
            // check on dstTop after the rows does the same for the height.
            EXPECT_NEAR(dstX, c.size.width, 1e-3) << c.what;
            srcY += srcRows[row];
            dstTop -= c.rows[row];
        }
        EXPECT_NEAR(dstTop, 0.0f, 1e-3) << c.what;
    }
}

TEST_F(Scale9SpriteTest, PartsMapIntoTheFramesPlaceInTheTexture) {
    Texture2D* texture = TextureCache::getInstance()->addImage("engine/atlas.png");
    ASSERT_NE(texture, nullptr);
    SpriteFrame* plain = SpriteFrame::create(texture, Rect(10, 4, 30, 20));
    // 30 × 20 picture stored turned 90° clockwise at (32, 0), 20 wide.
    SpriteFrame* turned = SpriteFrame::create(texture, Rect(32, 0, 30, 20), true, Vec2::ZERO, Size(30, 20));
    // The frame has to be in the cache before the sprite is created from its name, and that name
    // is also what inspectImage reports.
    SpriteFrameCache::getInstance()->addSpriteFrame(plain, "panel.png");

    Scale9Sprite* a = Scale9Sprite::createWithSpriteFrameName("panel.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getOriginalSize(), Size(30, 20));
    EXPECT_EQ(a->getContentSize(), Size(30, 20));
    EXPECT_EQ(a->inspectImage(), "panel.png");
    a->setInsets(3, 2, 5, 4);
    expectRect(a->getSliceTextureRect(Scale9Sprite::TOP_LEFT), Rect(10, 4, 3, 2), "plain top-left");
    // The right and bottom parts are measured back from the far edges of the frame: x = 10 + 30 −
    // 5 = 35 and y = 4 + 20 − 4 = 20.
    expectRect(a->getSliceTextureRect(Scale9Sprite::BOTTOM_RIGHT), Rect(35, 20, 5, 4), "plain bottom-right");

    Scale9Sprite* b = Scale9Sprite::createWithSpriteFrame(turned);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isTextureRotated());
    b->setInsets(3, 2, 5, 4);
    // Picture (x, y, w, h) lies at (32 + 20 − y − h, x, h, w).
    expectRect(b->getSliceTextureRect(Scale9Sprite::TOP_LEFT), Rect(50, 0, 2, 3), "turned top-left");
    // In the picture this part is (25, 16, 5, 4), so x = 52 − 16 − 4 = 32, y = 25, and width and
    // height trade places.
    expectRect(b->getSliceTextureRect(Scale9Sprite::BOTTOM_RIGHT), Rect(32, 25, 4, 5), "turned bottom-right");
    // The centre is (3, 2, 22, 14) in the picture, which gives x = 52 − 2 − 14 = 36 and y = 3,
    // then 14 wide and 22 high.
    expectRect(b->getSliceTextureRect(Scale9Sprite::CENTRE), Rect(36, 3, 14, 22), "turned centre");

    // The rectangle given here is the centre part, not a crop of the file, so the centre maps to
    // the same place in the texture.
    Scale9Sprite* file = Scale9Sprite::create("engine/atlas.png", Rect(2, 2, 2, 2));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->inspectImage(), "engine/atlas.png");
    expectRect(file->getSliceTextureRect(Scale9Sprite::CENTRE), Rect(2, 2, 2, 2), "file centre");

    setLogEcho(false);
    EXPECT_EQ(Scale9Sprite::create("engine/missing.png"), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("missing.png"), nullptr);
    setLogEcho(true);
}

}  // namespace
}  // namespace engine

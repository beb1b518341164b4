// What the renderer puts on screen: each node kind at known points of an
// off-screen picture, with transforms, colours, blending, order and clipping.
#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "RenderFixture.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/BlendFunc.h"
#include "engine/render/StretchCache.h"
#include "engine/render/TextCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Model3D.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

// A design point, origin bottom-left, and the colour expected there; alpha is not compared.
struct Probe {
    float x, y;
    Color4B want;
};

class SdlRendererTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        background_ = LayerColor::create(kBackground);
        // Far below the z orders the tests use, so it lies behind everything they add. Its blue of
        // 64 makes blending visible: a half-transparent picture leaves about 32 of it.
        scene_->addChild(background_, -100);
        // 40 × 20: left half red, right half green.
        Image halves = solidImage(40, 20, kRed);
        fillRect(&halves, 20, 0, 40, 20, kGreen);
        halvesFile_ = picture("halves.png", halves);
    }

    // Reports each probe that fails instead of stopping at the first, with the case name and the
    // point.
    void expectProbes(const Image& img, const std::vector<Probe>& probes, const std::string& what) {
        for (const Probe& p : probes) {
            EXPECT_TRUE(colorNear(at(img, p.x, p.y), p.want)) << what << " at (" << p.x << ", " << p.y << ")";
        }
    }

    LayerColor* background_ = nullptr;
    std::string halvesFile_;
};

// One 40 × 20 picture goes through each kind of transform and colour change. Besides the pixels,
// the test checks which way the renderer drew it, since upright and mirrored pictures should be
// copied as rectangles and only really turned ones sent as geometry.
TEST_F(SdlRendererTest, SpritesFollowTheirWorldTransformColourAndBlending) {
    struct Case {
        const char* name;
        std::function<void(Node* parent, Sprite* s)> setup;
        std::vector<Probe> probes;
        bool turned;  // drawn as geometry rather than a rectangle copy
    };
    const Color4B bg = kBackground;
    const std::vector<Case> cases = {
        {"centre anchor",
         [](Node*, Sprite* s) { s->setPosition(100, 100); },
         {{85, 100, kRed}, {115, 100, kGreen}, {100, 112, bg}, {122, 100, bg}, {90, 91, kRed}},
         false},
        {"bottom-left anchor",
         [](Node*, Sprite* s) {
             // With this anchor the position is the lower-left corner, so the sprite spans x
             // 10..50 and y 10..30.
             s->setAnchorPoint(Vec2(0, 0));
             s->setPosition(10, 10);
         },
         {{15, 15, kRed}, {45, 15, kGreen}, {55, 15, bg}, {15, 32, bg}},
         false},
        {"scale",
         [](Node*, Sprite* s) {
             s->setPosition(100, 100);
             // Grows about the centre to 80 × 60: x 60..140, y 70..130. The probes at 145 and 132
             // lie just outside.
             s->setScale(2.0f, 3.0f);
         },
         {{65, 100, kRed}, {135, 100, kGreen}, {90, 128, kRed}, {145, 100, bg}, {90, 132, bg}},
         false},
        {"negative scale mirrors",
         [](Node*, Sprite* s) {
             s->setPosition(100, 100);
             // Mirrors about the anchor in the middle, so the sprite stays in place and its halves
             // change sides.
             s->setScaleX(-1.0f);
         },
         {{85, 100, kGreen}, {115, 100, kRed}},
         false},
        {"rotation 90 clockwise",
         [](Node*, Sprite* s) {
             s->setPosition(100, 100);
             // The sprite now stands upright, x 90..110 and y 80..120. Turning clockwise takes the
             // left, red half to the top.
             s->setRotation(90);
         },
         {{100, 112, kRed}, {100, 88, kGreen}, {114, 100, bg}, {100, 122, bg}},
         true},
        {"rotation 45",
         [](Node*, Sprite* s) {
             s->setPosition(100, 100);
             // The red and green probes lie about 10 points from the centre along the sprite's
             // length. The other two are about 14 points off across it, beyond its half height of
             // 10.
             s->setRotation(45);
         },
         // Clockwise: the left half turns towards the top left.
         {{93, 107, kRed}, {107, 93, kGreen}, {110, 110, bg}, {90, 90, bg}},
         true},
        {"parent transform",
         [](Node* parent, Sprite* s) {
             parent->setPosition(50, 50);
             // The child's position is scaled too: 50 + 100 × 0.5 = 100. Its size halves to 20 ×
             // 10, so it spans x 90..110 and y 95..105.
             parent->setScale(0.5f);
             s->setPosition(100, 100);
         },
         {{95, 100, kRed}, {105, 100, kGreen}, {112, 100, bg}, {100, 107, bg}},
         false},
        {"flipped",
         [](Node*, Sprite* s) {
             s->setPosition(100, 100);
             // Gives the same picture as the negative scale above, but through the sprite's own
             // flag and not its transform.
             s->setFlippedX(true);
         },
         {{85, 100, kGreen}, {115, 100, kRed}},
         false},
        {"opacity",
         [](Node*, Sprite* s) {
             s->setPosition(100, 100);
             // About half of each: red 255 × 128 / 255 = 128, and 64 × 127 / 255 ≈ 32 of the
             // background's blue.
             s->setOpacity(128);
         },
         {{85, 100, Color4B(128, 0, 32, 255)}, {115, 100, Color4B(0, 128, 32, 255)}},
         false},
        {"colour tint",
         [](Node*, Sprite* s) {
             s->setPosition(100, 100);
             // The tint multiplies channel by channel: red keeps its 255, while green is
             // multiplied by 0 and turns black, still opaque.
             s->setColor(Color3B(255, 0, 255));
         },
         {{85, 100, kRed}, {115, 100, Color4B(0, 0, 0, 255)}},
         false},
        {"additive blending",
         [](Node*, Sprite* s) {
             s->setPosition(100, 100);
             // The picture is added to the background, whose blue of 64 stays in full.
             s->setBlendFunc(BlendFunc::ADDITIVE);
         },
         {{85, 100, Color4B(255, 0, 64, 255)}, {115, 100, Color4B(0, 255, 64, 255)}},
         false},
        {"half turn (a mirrored copy)",
         [](Node*, Sprite* s) {
             s->setPosition(100, 100);
             // Both axes are reversed but stay level, so a rectangle copy is still enough and no
             // geometry is expected.
             s->setRotation(180);
         },
         {{85, 100, kGreen}, {115, 100, kRed}, {100, 112, bg}},
         false},
        {"turned, tinted and translucent",
         [](Node*, Sprite* s) {
             s->setPosition(100, 100);
             s->setRotation(30);
             s->setColor(Color3B(255, 0, 255));
             // The tinted green half is black, so at half opacity it only darkens the background,
             // from blue 64 to 32.
             s->setOpacity(128);
         },
         // Green tinted by magenta is black; the red half lies to the left.
         {{88, 103, Color4B(128, 0, 32, 255)}, {112, 97, Color4B(0, 0, 32, 255)}},
         true},
    };
    for (const Case& c : cases) {
        // Each case gets its own parent, so that the setup can transform it without touching the
        // next case.
        Node* parent = Node::create();
        scene_->addChild(parent);
        Sprite* s = Sprite::create(halvesFile_);
        ASSERT_NE(s, nullptr);
        parent->addChild(s);
        c.setup(parent, s);
        const Image img = draw();
        expectProbes(img, c.probes, c.name);
        const SdlRenderer::Stats& stats = renderer_->getSdlRenderer().getStats();
        // The counts cover the last render only: each case expects exactly one, however many were
        // drawn before. The background layer shows up in neither count.
        EXPECT_EQ(stats.geometry, c.turned ? 1u : 0u) << c.name;
        EXPECT_EQ(stats.copies, c.turned ? 0u : 1u) << c.name;
        // Without this the sprite would stay in the scene and add to the next case's pixels and
        // counts.
        parent->removeFromParent();
    }
}

TEST_F(SdlRendererTest, AtlasFramesRotatedAndTrimmed) {
    // A 64 × 64 atlas. Left column: a 20 × 10 picture (top-left red, top-right
    // green, bottom-left blue, bottom-right white) stored turned 90° clockwise
    // as a 10 × 20 region at (0, 0). Right bottom quadrant: solid white.
    Image atlas = solidImage(64, 64, Color4B(0, 0, 0, 0));
    // The upright picture's left edge becomes the top edge when turned clockwise, so its
    // bottom-left blue lands top-left here and its top-left red lands top-right.
    fillRect(&atlas, 0, 0, 5, 10, kBlue);
    fillRect(&atlas, 5, 0, 10, 10, kRed);
    fillRect(&atlas, 0, 10, 5, 20, kWhite);
    fillRect(&atlas, 5, 10, 10, 20, kGreen);
    fillRect(&atlas, 32, 32, 64, 64, kWhite);
    Texture2D* tex = TextureCache::getInstance()->addImage(picture("atlas.png", atlas));
    ASSERT_NE(tex, nullptr);

    // The rectangle has the upright size, 20 × 10, although the atlas holds the region as 10 × 20;
    // the `true` says that it is turned.
    SpriteFrame* turned = SpriteFrame::create(tex, Rect(0, 0, 20, 10), true, Vec2::ZERO, Size(20, 10));
    turned->setName("turned.png");
    Sprite* a = Sprite::createWithSpriteFrame(turned);
    // Spans x 40..60 and y 145..155, so the four probes fall in the middle of the four colours.
    a->setPosition(50, 150);
    scene_->addChild(a);

    // Trimmed: the white square is the lower-right part of a 64 × 64 picture.
    SpriteFrame* trimmed = SpriteFrame::create(tex, Rect(32, 32, 32, 32), false, Vec2(16, -16), Size(64, 64));
    trimmed->setName("trimmed.png");
    Sprite* b = Sprite::createWithSpriteFrame(trimmed);
    // The whole picture spans x 68..132 and y 28..92. The offset (16, -16), with y up, puts the
    // square's centre at (116, 44). The probe at (84, 76) lies in the trimmed part, where nothing
    // is drawn.
    b->setPosition(100, 60);
    scene_->addChild(b);
    // The sprite keeps the untrimmed size; the 32 × 32 part in the atlas doesn't shrink it.
    EXPECT_EQ(b->getContentSize(), Size(64, 64));

    // A plain texture rectangle: the white quadrant.
    Sprite* c = Sprite::createWithTexture(tex);
    // The sprite takes the size of the rectangle, so it spans x 144..176 and the probe at 140
    // misses it.
    c->setTextureRect(Rect(32, 32, 32, 32));
    c->setPosition(160, 150);
    scene_->addChild(c);

    const Image img = draw();
    expectProbes(img,
                 {{45, 152.5f, kRed},
                  {55, 152.5f, kGreen},
                  {45, 147.5f, kBlue},
                  {55, 147.5f, kWhite},
                  {116, 44, kWhite},
                  {84, 76, kBackground},
                  {160, 150, kWhite},
                  {140, 150, kBackground}},
                 "atlas");
}

TEST_F(SdlRendererTest, ScaledTranslucentPicturesBlendThroughStretchedCopies) {
    // 10 × 10: a 2-pixel opaque red column at the left, the rest half-transparent white.
    Image img = solidImage(10, 10, Color4B(255, 255, 255, 128));
    // Columns 0 and 1. At scale 8 they cover x 50..66, and the veil goes on to 130.
    fillRect(&img, 0, 0, 2, 10, kRed);
    Sprite* s = Sprite::create(picture("veil.png", img));
    ASSERT_NE(s, nullptr);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(50, 50);
    s->setScale(8.0f);  // 80 × 80 from (50, 50)
    scene_->addChild(s);
    // White at alpha 128 gives 128 in each channel, and blue keeps 64 × 127 / 255 ≈ 32 of the
    // background, which makes 160.
    const Color4B veil(128, 128, 160, 255);
    StretchCache* stretches = renderer_->getSdlRenderer().getStretchCache();
    ASSERT_NE(stretches, nullptr);
    // The first pass makes the stretched copy, the second must find it again: the pixels are the
    // same and the cache still holds one entry.
    for (int pass = 0; pass < 2; ++pass) {
        expectProbes(
            draw(),
            {{51, 51, kRed}, {65, 128, kRed}, {67, 51, veil}, {129, 129, veil}, {131, 100, kBackground}},
            "stretched");
        EXPECT_EQ(stretches->size(), 1u);  // made once, then reused
    }
    // A scale that keeps changing makes a stretch per size; unused ones go.
    for (int i = 0; i < 300; ++i) {
        // Goes from 8.00 to 10.99, so the picture's side grows from 80 to about 110 pixels, a
        // tenth of a pixel per frame.
        s->setScale(8.0f + static_cast<float>(i) * 0.01f);
        renderer_->render(scene_);
    }
    // One sprite needs at most one new stretch a frame, so the cache can't hold much more than the
    // frames it keeps unused entries for; the 40 is slack.
    EXPECT_LE(stretches->size(), StretchCache::kKeepFrames + 40);
    EXPECT_LE(stretches->pixels(), StretchCache::kMaxPixels);
}

TEST_F(SdlRendererTest, DrawOrderAndGlobalZ) {
    Sprite* red = Sprite::create(picture("red.png", solidImage(20, 20, kRed)));
    Sprite* green = Sprite::create(picture("green.png", solidImage(20, 20, kGreen)));
    // Red spans x 90..110 and green x 95..115. They overlap at 102, and 112 belongs to green
    // alone.
    red->setPosition(100, 100);
    green->setPosition(105, 100);
    scene_->addChild(green, 0);
    // Red is on top through its higher local order.
    scene_->addChild(red, 1);
    EXPECT_TRUE(colorNear(at(draw(), 102, 100), kRed));
    // A global z above 0 beats the local order, so green comes out on top although red still has
    // the higher local z.
    green->setGlobalZOrder(1);
    EXPECT_TRUE(colorNear(at(draw(), 102, 100), kGreen));
    // Hidden nodes and their subtrees are not drawn.
    green->setVisible(false);
    // Only green covered this point, so hiding it must bring back the background.
    EXPECT_TRUE(colorNear(at(draw(), 112, 100), kBackground));
}

TEST_F(SdlRendererTest, LayerColourFillsItsRectangle) {
    LayerColor* layer = LayerColor::create(Color4B(0, 255, 0, 255), 50, 30);
    // A layer is placed by its lower-left corner, unlike a sprite: this one spans x 20..70 and y
    // 40..70.
    layer->setPosition(20, 40);
    scene_->addChild(layer);
    LayerColor* veil = LayerColor::create(Color4B(255, 255, 255, 255), 50, 50);
    // Replaces the alpha of 255 given above. White at 64 of 255 adds 64 to each channel, and blue
    // keeps 64 × 191 / 255 ≈ 48, which makes 112.
    veil->setOpacity(64);
    veil->setPosition(120, 120);
    scene_->addChild(veil);
    const Image img = draw();
    expectProbes(img,
                 {{21, 41, kGreen},
                  {69, 69, kGreen},
                  {71, 50, kBackground},
                  {30, 71, kBackground},
                  {140, 140, Color4B(64, 64, 112, 255)}},
                 "layers");
}

// Counts pixels of a picture that differ from the background.
int inkPixels(const Image& img, const Rect& area, bool inside) {
    int n = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // The pixel's centre in design points, with y flipped: the bottom row, 199 of 200, is
            // at y = 0.5.
            const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(img.height - 1 - y) + 0.5f);
            // With `inside` false, the pixels outside the area are counted instead, which is how
            // the tests show that nothing spills over.
            if (area.containsPoint(p) != inside) continue;
            // The wide tolerance of 30 passes over the faintest smoothed edge pixels.
            if (!colorNear(img.pixel(x, y), kBackground, 30)) ++n;
        }
    }
    return n;
}

TEST_F(SdlRendererTest, TrueTypeLabelsDrawTheirLinesInsideTheirBox) {
    Label* label = Label::createWithTTF("Hi\nThere", "fonts/arial.ttf", 30);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->getLines().size(), 2u);
    label->setPosition(100, 100);
    label->setTextColor(Color4B(255, 0, 0, 255));
    scene_->addChild(label);
    const Image img = draw();

    const Rect box = label->getBoundingBox();
    // Two points wider on each side, so that smoothed glyph edges just over the box don't count as
    // spilled ink.
    Rect grown(box.origin.x - 2, box.origin.y - 2, box.size.width + 4, box.size.height + 4);
    EXPECT_GT(inkPixels(img, box, true), 100);
    EXPECT_EQ(inkPixels(img, grown, false), 0);
    // Both lines have ink: the upper and lower half of the box.
    const float midY = box.getMidY();
    // y points up, so the half that starts at midY is the upper one and holds the first line.
    EXPECT_GT(inkPixels(img, Rect(box.origin.x, midY, box.size.width, box.size.height / 2), true), 30);
    EXPECT_GT(inkPixels(img, Rect(box.origin.x, box.origin.y, box.size.width, box.size.height / 2), true),
              30);
    // The text colour shows: the brightest ink is red.
    int best = 0;
    Color4B brightest;
    for (int i = 0; i < img.width * img.height; ++i) {
        const Color4B c = img.pixel(i % img.width, i / img.width);
        // The background has no red or green and scores 0, so it is never picked. White text would
        // score highest as well, so the low green checked below is what proves the colour.
        if (c.r + c.g > best) {
            best = c.r + c.g;
            brightest = c;
        }
    }
    EXPECT_GT(brightest.r, 200);
    EXPECT_LT(brightest.g, 40);
}

TEST_F(SdlRendererTest, ChangingTextDoesNotFillTheLineCache) {
    Label* label = Label::createWithTTF("0", "fonts/arial.ttf", 20);
    ASSERT_NE(label, nullptr);
    label->setPosition(100, 100);
    scene_->addChild(label);
    TextCache& cache = renderer_->getSdlRenderer().getTextCache();
    for (int i = 0; i < 400; ++i) {
        // Each number is different, so each frame brings a line that the cache hasn't seen.
        label->setString(std::to_string(i * 7919));
        renderer_->render(scene_);
    }
    // One new line a frame, so after 400 frames only those of the last kKeepFrames frames may
    // remain, with 40 to spare.
    EXPECT_LE(cache.lineCount(), TextCache::kKeepFrames + 40);
    // The line still on screen is kept.
    label->setString("kept");
    renderer_->render(scene_);
    const size_t before = cache.lineCount();
    renderer_->render(scene_);
    // Drawing the same text again adds no line, and the ink check after it shows that the line in
    // use wasn't thrown out.
    EXPECT_LE(cache.lineCount(), before);
    EXPECT_GT(inkPixels(draw(), label->getBoundingBox(), true), 10);
}

TEST_F(SdlRendererTest, BitmapFontLabelsDrawTheirGlyphs) {
    // The font comes from the packaged Resources, as the temporary folder has none.
    LabelBMFont* label = LabelBMFont::create("808", "game/wffs_t_3.fnt");
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->getQuads().size(), 3u);
    label->setPosition(100, 100);
    scene_->addChild(label);
    const Image img = draw();
    // The glyph rectangles are in the label's own coordinates, so they are moved to the world
    // before looking for ink.
    const AffineTransform toWorld = label->getNodeToWorldTransform();
    for (const BitmapGlyphQuad& q : label->getQuads()) {
        EXPECT_GT(inkPixels(img, toWorld.applyToRect(q.destination), true), 20);
    }
    // Nothing outside the glyphs (a glyph may reach beyond the line box).
    Rect glyphs = toWorld.applyToRect(label->getQuads()[0].destination);
    for (const BitmapGlyphQuad& q : label->getQuads())
        glyphs = glyphs.unionWithRect(toWorld.applyToRect(q.destination));
    EXPECT_EQ(inkPixels(img,
                        Rect(glyphs.origin.x - 1, glyphs.origin.y - 1, glyphs.size.width + 2,
                             glyphs.size.height + 2),
                        false),
              0);
}

TEST_F(SdlRendererTest, NineSliceKeepsItsCornersAndEdges) {
    // 12 × 12: a 3-pixel red frame around blue.
    Image img = solidImage(12, 12, kRed);
    fillRect(&img, 3, 3, 9, 9, kBlue);
    // The inner rectangle marks the part that stretches; the 3 pixels around it are the frame.
    Scale9Sprite* nine = Scale9Sprite::create(picture("frame.png", img), Rect(3, 3, 6, 6));
    ASSERT_NE(nine, nullptr);
    // The corners stay 3 × 3 and the middle stretches to 94 × 34, so blue covers x 53..147 and y
    // 83..117.
    nine->setContentSize(Size(100, 40));
    nine->setPosition(100, 100);  // spans x 50..150, y 80..120
    scene_->addChild(nine);
    const Image out = draw();
    expectProbes(out,
                 {{51, 100, kRed},
                  {54, 100, kBlue},
                  {148.5f, 100, kRed},
                  {145, 100, kBlue},
                  {100, 118.5f, kRed},
                  {100, 81, kRed},
                  {100, 84, kBlue},
                  {51, 81, kRed},
                  {100, 100, kBlue},
                  {48, 100, kBackground},
                  {100, 122, kBackground}},
                 "nine-slice");
    // Nine axis-aligned pieces, no gaps between them.
    EXPECT_EQ(renderer_->getSdlRenderer().getStats().copies, 9u);
    // Walks the whole blue middle from edge to edge, where a gap between pieces would let the
    // background through.
    for (int x = 53; x < 147; ++x) {
        EXPECT_TRUE(colorNear(at(out, static_cast<float>(x), 100), kBlue)) << x;
    }
}

TEST_F(SdlRendererTest, BarProgressTimerShowsItsShare) {
    Sprite* bar = Sprite::create(picture("bar.png", solidImage(100, 20, kWhite)));
    ProgressTimer* timer = ProgressTimer::create(bar);
    ASSERT_NE(timer, nullptr);
    timer->setType(ProgressTimer::Type::BAR);
    // The bar grows from the middle of its left edge, and the change rate below lets only its
    // width change.
    timer->setMidpoint(Vec2(0, 0.5f));
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setPercentage(25);
    timer->setPosition(100, 100);  // spans x 50..150
    scene_->addChild(timer);
    // A quarter of 100 points reaches x = 75, so 73 is still white and 77 is not.
    expectProbes(draw(), {{51, 100, kWhite}, {73, 100, kWhite}, {77, 100, kBackground}}, "25 %");
    timer->setPercentage(100);
    expectProbes(draw(), {{149, 100, kWhite}}, "100 %");
    timer->setPercentage(0);
    expectProbes(draw(), {{51, 100, kBackground}}, "0 %");
}

TEST_F(SdlRendererTest, ClippingNodesAndScrollViewsClipTheirChildren) {
    Node* stencil = Node::create();
    // A plain node draws nothing; its content size alone gives the box to clip to.
    stencil->setContentSize(Size(40, 40));
    stencil->setPosition(20, 20);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setPosition(60, 60);  // the stencil covers world 80..120
    scene_->addChild(clip);
    // The layer itself covers the points at (70, 70) and (130, 100), so only the clipping can
    // leave background there.
    clip->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 200, 200));  // from world 60 up
    expectProbes(draw(),
                 {{90, 90, kGreen}, {119, 119, kGreen}, {70, 70, kBackground}, {130, 100, kBackground}},
                 "clipped");
    clip->setInverted(true);  // cannot be a box: drawn unclipped
    expectProbes(draw(), {{70, 70, kGreen}, {130, 100, kGreen}}, "inverted");
    clip->removeFromParent();

    ScrollView* scroll = ScrollView::create(Size(50, 50));
    scroll->setPosition(20, 20);
    scene_->addChild(scroll);
    LayerColor* content = LayerColor::create(Color4B(255, 0, 0, 255), 150, 150);
    scroll->getContainer()->addChild(content);
    // The content is three times as wide and high as the view. Only the window x 20..70, y 20..70
    // may show it.
    scroll->setContentSize(Size(150, 150));
    scroll->setContentOffset(Vec2(0, 0));
    expectProbes(draw(), {{25, 25, kRed}, {69, 69, kRed}, {75, 40, kBackground}, {40, 75, kBackground}},
                 "scroll view");
    // The content really reaches from 20 to 170, so the point at 75 turns red once the clipping is
    // off.
    scroll->setClippingToBounds(false);
    expectProbes(draw(), {{75, 40, kRed}}, "unclipped scroll view");
}

TEST_F(SdlRendererTest, ParticlesDrawAtTheirPositionsWithTheirColourAndBlend) {
    picture("dot.png", solidImage(8, 8, kWhite));
    // One particle that doesn't move, keeps size 30 and outlives the test, so its place and colour
    // are known exactly. The picture it names has to be in the temporary folder before the system
    // is created.
    std::ofstream(dir_ + "/one.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><integer>1</integer>
<key>duration</key><real>-1</real>
<key>particleLifespan</key><real>100</real>
<key>speed</key><real>0</real>
<key>startParticleSize</key><real>30</real>
<key>finishParticleSize</key><real>30</real>
<key>startColorRed</key><real>0</real><key>startColorGreen</key><real>1</real>
<key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>1</real>
<key>finishColorRed</key><real>0</real><key>finishColorGreen</key><real>1</real>
<key>finishColorBlue</key><real>0</real><key>finishColorAlpha</key><real>1</real>
<key>blendFuncSource</key><integer>770</integer>
<key>blendFuncDestination</key><integer>1</integer>
<key>textureFileName</key><string>dot.png</string>
</dict></plist>)";
    ParticleSystem* ps = ParticleSystem::create("one.plist");
    ASSERT_NE(ps, nullptr);
    // At 1/60 second a frame this rate allows about 16 particles in the first step; the maximum of
    // one in the file holds it to one.
    ps->setEmissionRate(1000);  // the one particle comes out at once
    ps->setPosition(100, 100);
    scene_->addChild(ps);
    // draw() doesn't advance time, so the particle has to be let out by running the loop here.
    step(3);
    ASSERT_EQ(ps->getParticleCount(), 1u);
    // Additive: green light on the dark blue background.
    expectProbes(
        draw(),
        {{100, 100, Color4B(0, 255, 64, 255)}, {112, 112, Color4B(0, 255, 64, 255)}, {118, 100, kBackground}},
        "particle");
    // Upright, the square spans 85..115. Turned, its corners reach 15 × √2 ≈ 21 points up and
    // sideways, so (100, 119) is now covered, while the old corner (112, 112) is not.
    ps->setRotation(45);  // the square turns about the emitter
    expectProbes(draw(), {{100, 119, Color4B(0, 255, 64, 255)}, {112, 112, kBackground}}, "turned particle");
}

TEST_F(SdlRendererTest, ModelCardTurnsWithItsYRotation) {
    picture("skin.png", [] {
        Image img = solidImage(40, 20, kRed);
        fillRect(&img, 20, 0, 40, 20, kGreen);
        return img;
    }());
    // The card is a short text: its size in points, and a picture looked up by name in the search
    // folders.
    std::ofstream(dir_ + "/card.c3b") << "rbmodel 1\nsize 40 20\ntexture skin.png\n";
    Model3D* model = Model3D::create("card.c3b");
    ASSERT_NE(model, nullptr);
    model->setPosition(100, 100);
    scene_->addChild(model);
    expectProbes(draw(), {{85, 100, kRed}, {115, 100, kGreen}}, "facing");
    // The width shrinks by cos 60° = 0.5 to 20 points, x 90..110, so the outer probes at 85 and
    // 115 now miss it.
    model->setRotation3D(Vec3(0, 60, 0));  // half as wide
    expectProbes(draw(),
                 {{85, 100, kBackground}, {95, 100, kRed}, {105, 100, kGreen}, {115, 100, kBackground}},
                 "turned 60");
    // cos 180° = -1: full width again, with the halves on opposite sides.
    model->setRotation3D(Vec3(0, 180, 0));  // seen from behind: mirrored
    expectProbes(draw(), {{85, 100, kGreen}, {115, 100, kRed}}, "turned 180");
    // cos 90° = 0, so the card has no width left to draw.
    model->setRotation3D(Vec3(0, 90, 0));  // edge-on: nothing
    expectProbes(draw(), {{100, 100, kBackground}}, "edge-on");
}

// Scrambles a file's bytes by XOR with the key; the same call restores them.
void xorBytes(const std::string&, unsigned char* data, unsigned int* size, int key) {
    // Works in place and leaves the size alone. Only the key's low byte counts: 0x89 ^ 0x5a =
    // 0xd3, and 0xd3 ^ 0x5a = 0x89 again.
    for (unsigned int i = 0; i < *size; ++i) data[i] = static_cast<unsigned char>(data[i] ^ key);
}

TEST_F(SdlRendererTest, ScrambledPicturesDecodeThroughFileUtils) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(ImageCodec::encodePng(solidImage(20, 20, kGreen), &png));
    unsigned int n = static_cast<unsigned int>(png.size());
    // Scrambled with the same key that is registered below; with another one the decoder would not
    // get a PNG back.
    xorBytes("", png.data(), &n, 0x5a);
    std::ofstream(dir_ + "/secret.sec", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // The decoder and the extension it applies to have to be set before the sprite is created,
    // since that already reads the file. TearDown clears them for the next test.
    FileUtils::getInstance()->setDataDecodeFun(xorBytes);
    FileUtils::getInstance()->setEnableDataCrypto("sec", 0x5a);
    Sprite* s = Sprite::create("secret.sec");
    ASSERT_NE(s, nullptr);
    s->setPosition(100, 100);
    scene_->addChild(s);
    expectProbes(draw(), {{100, 100, kGreen}}, "scrambled");
}

TEST_F(SdlRendererTest, BrokenPicturesAreLoggedOnceAndSkipped) {
    // Begins with the real PNG signature, so the failure comes from what follows it.
    std::ofstream(dir_ + "/broken.png") << "\x89PNG\r\n\x1a\n not really";
    // The header reader accepts only real headers, so make a texture by hand.
    Texture2D* tex = Texture2D::create("broken.png", dir_ + "/broken.png", 10, 10);
    Sprite* s = Sprite::createWithTexture(tex);
    ASSERT_NE(s, nullptr);
    // The texture claims 10 × 10 pixels, so the sprite does cover the probed point; background
    // there means the picture was skipped.
    s->setPosition(100, 100);
    scene_->addChild(s);
    // Drops what setting up has logged, so that the count below is for the drawing alone.
    logged_.clear();
    // Three frames try the same picture, yet one line is expected: the failure is remembered and
    // not reported again each frame.
    for (int i = 0; i < 3; ++i) expectProbes(draw(), {{100, 100, kBackground}}, "broken");
    EXPECT_EQ(logged_.size(), 1u);
}

// The off-screen renderer draws some quads into its surface itself; an
// SdlRenderer on a software renderer it is not told the surface of leaves
// them all to SDL. Blended copies must come out the same bit for bit, turned
// quads the same but for pixels on their edges.
TEST_F(SdlRendererTest, PixelsDrawnDirectlyMatchSdlsOwn) {
    // Together the parts have alpha 255, 0, 128 and 200, so opaque, empty and two partly
    // transparent kinds of pixel all go through the blending.
    Image veil = solidImage(30, 20, Color4B(255, 255, 255, 128));
    fillRect(&veil, 0, 0, 10, 20, kRed);
    fillRect(&veil, 10, 0, 20, 10, Color4B(0, 255, 0, 0));
    fillRect(&veil, 20, 10, 30, 20, Color4B(0, 0, 255, 200));
    const std::string veilFile = picture("veil.png", veil);
    const std::string solidFile = picture("solid.png", solidImage(30, 20, kGreen));
    Sprite* back = Sprite::create(picture("back.png", [] {
        Image img = solidImage(16, 16, kBlue);
        fillRect(&img, 0, 0, 8, 8, kWhite);
        return img;
    }()));
    back->setPosition(100, 100);
    // 16 × 12.5 = 200, exactly the screen, so the other sprites blend over varied colours.
    back->setScale(12.5f);  // an opaque picture stretched over the screen
    scene_->addChild(back, -50);
    Sprite* plain = Sprite::create(veilFile);  // unscaled, partly off screen
    // Spans x 180..210, so the last 10 columns are cut off at the screen's edge.
    plain->setPosition(195, 40);
    scene_->addChild(plain);
    Sprite* stretched = Sprite::create(veilFile);
    stretched->setPosition(90, 120);
    stretched->setScale(4.0f);
    scene_->addChild(stretched);
    Sprite* turned = Sprite::create(solidFile);
    turned->setPosition(60, 60);
    turned->setRotation(33);
    turned->setScale(2.0f);
    scene_->addChild(turned);
    // A card far larger than the screen, turned: only what shows is drawn.
    Sprite* huge = Sprite::create(solidFile);
    huge->setPosition(150, 170);
    huge->setRotation(-20);
    // 30 × 40 by 20 × 1.5 makes a card of 1200 × 30 on a screen 200 wide.
    huge->setScale(40.0f, 1.5f);
    huge->setOpacity(200);
    scene_->addChild(huge);

    const Image direct = draw();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* software = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(software, nullptr);
    Image viaSdl;
    {
        // The inner block ends this renderer's life before the SDL renderer it draws with is
        // destroyed.
        SdlRenderer sdl(software);
        sdl.setViewport(Size(kSize, kSize), Rect(0, 0, kSize, kSize));
        sdl.render(scene_);
        // SDL may queue drawing, so it is made to carry everything out before the pixels are read.
        SDL_RenderFlush(software);
        viaSdl.width = viaSdl.height = kSize;
        viaSdl.rgba.resize(static_cast<size_t>(kSize * kSize * 4));
        // RGBA32 means the bytes r, g, b, a in memory order on any machine, the same layout as
        // Image.
        ASSERT_EQ(
            SDL_RenderReadPixels(software, nullptr, SDL_PIXELFORMAT_RGBA32, viaSdl.rgba.data(), kSize * 4),
            0);
        // Just the two turned sprites; the upright ones are copied and have to match exactly.
        EXPECT_EQ(sdl.getStats().geometry, 2u);
    }
    // The software renderer draws into the surface, so it has to go before the surface is freed.
    SDL_DestroyRenderer(software);
    SDL_FreeSurface(surface);

    // Within 1.5 pixels of the outline of a box of half size (hw, hh) about
    // (cx, cy), turned clockwise by `degrees` (picture coordinates, y down).
    auto onOutline = [](float x, float y, float cx, float cy, float degrees, float hw, float hh) {
        const float t = degrees * 3.14159265f / 180.0f;
        const float dx = x - cx, dy = y - cy;
        // Turns the point back into the box's own axes. The box is symmetric, so absolute values
        // let one corner stand for all four.
        const float lx = std::fabs(dx * std::cos(t) + dy * std::sin(t));
        const float ly = std::fabs(-dx * std::sin(t) + dy * std::cos(t));
        const bool inOuter = lx < hw + 1.5f && ly < hh + 1.5f;
        const bool inInner = lx < hw - 1.5f && ly < hh - 1.5f;
        // What is left between the two boxes is a band 3 pixels wide along the outline.
        return inOuter && !inInner;
    };
    int edge = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Color4B a = direct.pixel(x, y), b = viaSdl.pixel(x, y);
            if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // The sprites' places in picture coordinates: y 60 becomes 200 - 60 = 140, and 170
            // becomes 30. The half sizes are 30 × 2 / 2 = 30 by 20, and 30 × 40 / 2 = 600 by 15.
            // These have to follow any change to the sprites above.
            if (onOutline(px, py, 60, 140, 33, 30, 20) || onOutline(px, py, 150, 30, -20, 600, 15)) {
                ++edge;
                continue;
            }
            ADD_FAILURE() << "pixel " << x << "," << y << " differs";
            // Stops at the first wrong pixel, as a real mismatch could otherwise report thousands.
            return;
        }
    }
    // The band around the smaller quad alone holds some 600 pixels, a 200-pixel outline 3 wide, so
    // most edge pixels have to agree as well.
    EXPECT_LT(edge, 400);  // the two turned quads' outlines, not their insides
}

TEST_F(SdlRendererTest, ScreenshotsRoundTripThroughPng) {
    Sprite* s = Sprite::create(halvesFile_);
    s->setPosition(100, 100);
    scene_->addChild(s);
    // Rendered once, so the capture and the file are taken from the same frame.
    renderer_->render(scene_);
    Image shown;
    ASSERT_TRUE(renderer_->capture(&shown));
    std::string error;
    // Nothing has made the `shots` folder, so writing has to create it.
    ASSERT_TRUE(renderer_->writePng(dir_ + "/shots/shot.png", &error)) << error;
    Image read;
    ASSERT_TRUE(ImageCodec::load(dir_ + "/shots/shot.png", &read, &error)) << error;
    EXPECT_EQ(read.width, kSize);
    EXPECT_EQ(read.height, kSize);
    // PNG loses nothing, so the bytes must be equal, with no tolerance.
    EXPECT_EQ(read.rgba, shown.rgba);

    // No folder can be created under /proc, so this write fails even for root.
    EXPECT_FALSE(renderer_->writePng("/proc/no/such/dir/shot.png", &error));
    EXPECT_FALSE(error.empty());
    // A picture without width can't be drawn into, so creation returns null.
    EXPECT_EQ(OffscreenRenderer::create(Size(0, 100), &error), nullptr);
}

}  // namespace
}  // namespace engine

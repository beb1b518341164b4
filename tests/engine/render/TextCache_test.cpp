// Text in every language on screen: characters the label's font lacks are
// drawn from the fallback face, run by run, where the label measured them.
#include "engine/render/TextCache.h"

#include <fstream>

#include "RenderFixture.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"

namespace engine {
namespace {

class TextCacheTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        scene_->addChild(LayerColor::create(kBackground), -100);
        // "lone/arial.ttf": the pack's font with no fallback beside it.
        ASSERT_TRUE(FileUtils::getInstance()->createDirectory(dir_ + "/lone"));
        std::ifstream in(RB_SOURCE_DIR "/Resources/fonts/arial.ttf", std::ios::binary);
        std::ofstream out(dir_ + "/lone/arial.ttf", std::ios::binary);
        out << in.rdbuf();
    }

    // Draws one white, left-aligned label with its bottom-left corner at (20, 80).
    Image drawLabel(const std::string& text, const std::string& font, Label** made = nullptr) {
        Label* label = Label::createWithTTF(text, font, 30);
        EXPECT_NE(label, nullptr);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(20, 80);
        scene_->addChild(label);
        const Image img = draw();
        if (made) {
            *made = label;
        } else {
            label->removeFromParent();
        }
        return img;
    }

    // The columns (design x) that have ink, as [first, last]; {-1, -1} when none.
    static std::pair<int, int> inkColumns(const Image& img) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < img.width; ++x) {
            for (int y = 0; y < img.height; ++y) {
                if (colorNear(img.pixel(x, y), kBackground, 30)) continue;
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
        return {first, last};
    }

    static int inkIn(const Image& img, float x0, float x1) {
        int n = 0;
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
            for (int y = 0; y < img.height; ++y) n += !colorNear(img.pixel(x, y), kBackground, 30);
        }
        return n;
    }
};

TEST_F(TextCacheTest, KoreanDrawsFromTheFallbackWhereTheFontAloneDrawsBoxes) {
    const Image boxes = drawLabel("한국어", "lone/arial.ttf");
    Label* label = nullptr;
    const Image korean = drawLabel("한국어", "fonts/arial.ttf", &label);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->getLines().size(), 1u);
    ASSERT_EQ(label->getLines()[0].runs.size(), 1u);
    EXPECT_EQ(label->getLines()[0].runs[0].font, label->getFont()->getFallback());

    // Each of the three syllables has ink in its own em square.
    for (int i = 0; i < 3; ++i) EXPECT_GT(inkIn(korean, 20 + 30 * i + 3, 20 + 30 * i + 27), 40) << i;
    // The boxes are narrower, and the glyphs are not boxes.
    const auto k = inkColumns(korean);
    const auto b = inkColumns(boxes);
    EXPECT_GT(k.second - b.second, 10);
    int differing = 0;
    for (int y = 0; y < korean.height; ++y) {
        for (int x = 0; x < korean.width; ++x)
            differing += !colorNear(korean.pixel(x, y), boxes.pixel(x, y), 30);
    }
    EXPECT_GT(differing, 300);
}

TEST_F(TextCacheTest, MixedScriptsAreDrawnAsWideAsMeasuredOnOneBaseline) {
    Label* label = nullptr;
    const Image img = drawLabel("Ab한국中文", "fonts/arial.ttf", &label);
    ASSERT_NE(label, nullptr);
    const LabelLine& line = label->getLines()[0];
    ASSERT_EQ(line.runs.size(), 2u);
    // One cached texture per run: one per face.
    EXPECT_EQ(renderer_->getSdlRenderer().getTextCache().lineCount(), 2u);

    // The ink spans the measured width: from "A" to the end of "文".
    const auto cols = inkColumns(img);
    EXPECT_NEAR(cols.first, 20.0f, 2.0f);
    EXPECT_NEAR(cols.second, 20.0f + line.width, 4.0f);
    // Each run has ink in its own stretch, and none falls outside the box.
    EXPECT_GT(inkIn(img, 20 + line.runs[0].x, 20 + line.runs[0].x + line.runs[0].width), 100);
    EXPECT_GT(inkIn(img, 20 + line.runs[1].x, 20 + line.runs[1].x + line.runs[1].width), 300);
    const Rect box = label->getBoundingBox();
    int outside = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(img.height - 1 - y) + 0.5f);
            const bool in = p.x >= box.getMinX() - 2 && p.x <= box.getMaxX() + 2 &&
                            p.y >= box.getMinY() - 2 && p.y <= box.getMaxY() + 2;
            outside += !in && !colorNear(img.pixel(x, y), kBackground, 30);
        }
    }
    EXPECT_EQ(outside, 0);

    // One baseline: "A" sits on it, and "中" reaches about a tenth of an em
    // below it (its stroke ends at −25/256 em in the fallback face).
    auto lowestInk = [&](float x0, float x1) {
        for (int y = img.height - 1; y >= 0; --y) {
            for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
                if (!colorNear(img.pixel(x, y), kBackground, 30))
                    return static_cast<float>(img.height - 1 - y);
            }
        }
        return -1.0f;
    };
    const float baseline = 80.0f + line.baseline;
    const float a = label->getFont()->getAdvance(U'A', 30);
    const float han = line.runs[1].x + 60;  // "中" is the third em of the fallback run
    EXPECT_NEAR(lowestInk(22, 20 + a - 2), baseline - 0.5f, 1.0f);
    EXPECT_NEAR(lowestInk(20 + han + 4, 20 + han + 26), baseline - 30.0f * 25 / 256 - 0.5f, 1.0f);
}

}  // namespace
}  // namespace engine

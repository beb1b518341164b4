// Fallback faces: characters the label's font lacks are measured with the
// content pack's fallback face beside it, and the label's runs say which
// face draws what.
#include "engine/scene/TrueTypeFont.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace {

using engine::Label;
using engine::RefPtr;
using engine::Size;
using engine::TrueTypeFont;
using scene_test::kFontFile;

constexpr float kPx = 20.0f;
// Latin, Korean and Chinese in one string, as the language names show them.
constexpr const char* kMixed = "Ab한국中文";

// A folder holding a copy of the pack's font and nothing beside it.
class LoneFontFolder {
public:
    LoneFontFolder() {
        char templ[] = "/tmp/rb_lone_font_XXXXXX";
        if (mkdtemp(templ)) dir_ = templ;
        std::ifstream in(kFontFile, std::ios::binary);
        std::ofstream out(file(), std::ios::binary);
        out << in.rdbuf();
    }
    ~LoneFontFolder() {
        TrueTypeFont::purgeCache();
        std::remove(file().c_str());
        std::remove(dir_.c_str());
    }
    std::string file() const { return dir_ + "/arial.ttf"; }

private:
    std::string dir_;
};

RefPtr<Label> label(const std::string& text, const std::string& font, const Size& box = Size::ZERO) {
    return RefPtr<Label>(Label::createWithTTF(text, font, kPx, box));
}

TEST(TrueTypeFontTest, CharactersTheFaceLacksAreMeasuredWithTheFallbackBesideIt) {
    auto font = TrueTypeFont::load(kFontFile);
    ASSERT_TRUE(font);
    const auto& fallback = font->getFallback();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->getPath().substr(fallback->getPath().size() - 18), "fonts/fallback.ttf");
    EXPECT_FALSE(fallback->getFallback());  // no chain

    // Latin stays with the face; Hangul and Han come from the fallback.
    struct Case {
        char32_t c;
        bool fromFallback;
    };
    for (const Case& c : {Case{U'A', false}, Case{U' ', false}, Case{U'ệ', false}, Case{U'한', true},
                          Case{U'中', true}, Case{U'ヘ', true}, Case{U'，', true}}) {
        SCOPED_TRACE(static_cast<uint32_t>(c.c));
        EXPECT_EQ(&font->faceFor(c.c), c.fromFallback ? fallback.get() : font.get());
        EXPECT_EQ(font->hasGlyph(c.c), !c.fromFallback);
    }

    // CJK glyphs advance by a full em; kerning stops at a change of face.
    EXPECT_FLOAT_EQ(font->getAdvance(U'한', kPx), kPx);
    EXPECT_FLOAT_EQ(font->getAdvance(U'中', kPx), kPx);
    EXPECT_FLOAT_EQ(font->getKerning(U'b', U'한', kPx), 0.0f);
    const std::u32string mixed = TrueTypeFont::decodeUtf8(kMixed);
    EXPECT_FLOAT_EQ(font->measure(mixed, kPx), font->measure(U"Ab", kPx) + 4.0f * kPx);
    // The line metrics stay the face's own.
    EXPECT_FLOAT_EQ(label(kMixed, kFontFile)->getContentSize().height,
                    label("Ab", kFontFile)->getContentSize().height);
}

TEST(TrueTypeFontTest, WithoutAFallbackMissingCharactersMeasureAsTheDefaultGlyph) {
    LoneFontFolder lone;
    auto font = TrueTypeFont::load(lone.file());
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->getFallback());
    EXPECT_EQ(&font->faceFor(U'한'), font.get());
    const float box = font->getAdvance(U'\uE000', kPx);  // the default glyph
    EXPECT_GT(box, 0.0f);
    EXPECT_LT(box, kPx);
    EXPECT_FLOAT_EQ(font->getAdvance(U'한', kPx), box);

    // The same label is wider with the fallback: four em squares, not boxes.
    const float ab = label("Ab", kFontFile)->getContentSize().width;
    EXPECT_FLOAT_EQ(label(kMixed, lone.file())->getContentSize().width, ab + 4.0f * box);
    EXPECT_FLOAT_EQ(label(kMixed, kFontFile)->getContentSize().width, ab + 4.0f * kPx);
}

TEST(TrueTypeFontTest, LabelLinesAreCutIntoRunsOfOneFace) {
    auto font = TrueTypeFont::load(kFontFile);
    ASSERT_TRUE(font && font->getFallback());
    const float ab = font->measure(U"Ab", kPx);
    const float space = font->getAdvance(U' ', kPx);

    struct Run {
        std::string text;
        bool fallback;
        float x;
        float width;
    };
    struct Case {
        const char* text;
        std::vector<Run> runs;
    };
    const Case cases[] = {
        {"Ab", {{"Ab", false, 0, ab}}},
        {kMixed, {{"Ab", false, 0, ab}, {"한국中文", true, ab, 4 * kPx}}},
        {"한국 中",
         {{"한국", true, 0, 2 * kPx}, {" ", false, 2 * kPx, space}, {"中", true, 2 * kPx + space, kPx}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto l = label(c.text, kFontFile);
        ASSERT_EQ(l->getLines().size(), 1u);
        const auto& line = l->getLines()[0];
        ASSERT_EQ(line.runs.size(), c.runs.size());
        float sum = 0.0f;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            const auto& got = line.runs[i];
            EXPECT_EQ(got.text, c.runs[i].text);
            EXPECT_EQ(got.font, c.runs[i].fallback ? font->getFallback() : font);
            EXPECT_NEAR(got.x, c.runs[i].x, 1e-3f);
            EXPECT_NEAR(got.width, c.runs[i].width, 1e-3f);
            sum += got.width;
        }
        EXPECT_NEAR(sum, line.width, 1e-3f);
    }
}

}  // namespace

#include "engine/scene/Label.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/assets/FileUtils.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/TrueTypeFont.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace {

using engine::Label;
using engine::RefPtr;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;
using scene_test::kFontFile;
using scene_test::LogCapture;

RefPtr<Label> make(const std::string& text, float size = 20.0f, const Size& box = Size::ZERO,
                   TextHAlignment h = TextHAlignment::LEFT, TextVAlignment v = TextVAlignment::TOP) {
    return RefPtr<Label>(Label::createWithTTF(text, kFontFile, size, box, h, v));
}

float widthOf(const std::string& text, float size = 20.0f) {
    return make(text, size)->getContentSize().width;
}

TEST(LabelTest, SizeFollowsTextAndFontSize) {
    auto label = make("Hi");
    ASSERT_TRUE(label);
    const Size one = label->getContentSize();
    EXPECT_GT(one.width, 0.0f);
    EXPECT_GT(one.height, 20.0f);  // ascender − descender exceeds the em for this face
    EXPECT_LT(one.height, 30.0f);

    label->setString("Hi there");
    EXPECT_GT(label->getContentSize().width, one.width);
    EXPECT_FLOAT_EQ(label->getContentSize().height, one.height);

    // A proportional face: wide letters are wider; "AV" is a kerned pair.
    EXPECT_GT(widthOf("WWWW"), widthOf("iiii") * 2.0f);
    EXPECT_LT(widthOf("AV"), widthOf("A") + widthOf("V") - 0.5f);

    // Metrics scale with the font size.
    label->setString("Hi");
    label->setFontSize(40.0f);
    EXPECT_NEAR(label->getContentSize().width, 2.0f * one.width, 1e-3f);
    EXPECT_NEAR(label->getContentSize().height, 2.0f * one.height, 1e-3f);

    // Lines stack at '\n'; the widest line sets the width.
    auto two = make("Hi\nHi there");
    EXPECT_EQ(two->getStringNumLines(), 2u);
    EXPECT_NEAR(two->getContentSize().height, 2.0f * one.height, 1e-3f);
    EXPECT_FLOAT_EQ(two->getContentSize().width, widthOf("Hi there"));
    EXPECT_EQ(two->inspectText(), "Hi\nHi there");
}

TEST(LabelTest, BoxWidthWrapsLinesAndGrowsHeight) {
    const float lineHeight = make("x")->getContentSize().height;
    const float helloWorld = widthOf("hello world");
    const float hello = widthOf("hello");
    const float world = widthOf("world");  // the wider word

    struct Case {
        const char* text;
        float boxWidth;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"hello world", helloWorld + 1.0f, {"hello world"}},
        {"hello world", helloWorld - 1.0f, {"hello", "world"}},
        {"hello   world", world + 2.0f, {"hello", "world"}},  // spaces at the wrap are dropped
        {"hello world\nhello", helloWorld - 1.0f, {"hello", "world", "hello"}},
        // A word wider than the box breaks between characters.
        {"abcdefghijklmnop", hello, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto label = make(c.text, 20.0f, Size(c.boxWidth, 0));
        const auto& lines = label->getLines();
        EXPECT_FLOAT_EQ(label->getContentSize().width, c.boxWidth);
        EXPECT_NEAR(label->getContentSize().height, lineHeight * static_cast<float>(lines.size()), 1e-3f);
        if (!c.lines.empty()) {
            ASSERT_EQ(lines.size(), c.lines.size());
            for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].text, c.lines[i]);
        } else {
            EXPECT_GE(lines.size(), 3u);
            std::string joined;
            for (const auto& l : lines) {
                EXPECT_LE(l.width, c.boxWidth + 1e-3f) << l.text;
                EXPECT_FALSE(l.text.empty());
                joined += l.text;
            }
            EXPECT_EQ(joined, c.text);
        }
    }

    // A box narrower than any glyph still places one glyph per line.
    auto narrow = make("abc", 20.0f, Size(1, 0));
    EXPECT_EQ(narrow->getStringNumLines(), 3u);

    // Setting the box afterwards re-lays the text out.
    auto label = make("hello world");
    EXPECT_EQ(label->getStringNumLines(), 1u);
    label->setDimensions(helloWorld - 1.0f, 0);
    EXPECT_EQ(label->getStringNumLines(), 2u);
    EXPECT_NEAR(label->getContentSize().height, 2.0f * lineHeight, 1e-3f);
}

TEST(LabelTest, ChineseAndJapaneseWrapBetweenCharactersKoreanAtSpaces) {
    // Every CJK glyph of the pack's fallback face is one em (20 points) wide.
    struct Case {
        const char* text;
        float boxWidth;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"戴上耳机体验更佳", 70.0f, {"戴上耳", "机体验", "更佳"}},
        // "，" may not start a line, so "机" goes down with it.
        {"戴上耳机，体验更佳", 90.0f, {"戴上耳", "机，体验", "更佳"}},
        // "（" may not end one, "）" and "ー" may not start one.
        {"戴上（耳机）", 70.0f, {"戴上", "（耳", "机）"}},
        {"タップでスタート", 60.0f, {"タップ", "でス", "タート"}},
        // Latin beside Chinese breaks at the change of script, not inside the word.
        {"中文OKAY", 60.0f, {"中文", "OKAY"}},
        // Korean keeps its words whole and wraps at the spaces.
        {"탭하여 시작", 100.0f, {"탭하여", "시작"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto label = make(c.text, 20.0f, Size(c.boxWidth, 0));
        const auto& lines = label->getLines();
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.lines[i]);
            EXPECT_LE(lines[i].width, c.boxWidth + 1e-3f);
        }
    }
}

TEST(LabelTest, AlignmentPlacesLinesInTheBox) {
    const float w = widthOf("ab");
    const float lineHeight = make("ab")->getContentSize().height;
    const float ascender = make("ab")->getFont()->getAscender(20.0f);
    const float boxW = 200.0f;
    const float boxH = 100.0f;

    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float x;
        float baseline;
    };
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0.0f, boxH - ascender},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, (boxW - w) / 2,
         boxH - (boxH - lineHeight) / 2 - ascender},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, boxW - w, lineHeight - ascender},
    };
    for (const Case& c : cases) {
        auto label = make("ab", 20.0f, Size(boxW, boxH), c.h, c.v);
        ASSERT_EQ(label->getLines().size(), 1u);
        EXPECT_EQ(label->getContentSize(), Size(boxW, boxH));
        EXPECT_NEAR(label->getLines()[0].x, c.x, 1e-3f);
        EXPECT_NEAR(label->getLines()[0].baseline, c.baseline, 1e-3f);
    }

    // Unbounded: lines centre on the widest one; the baselines step down.
    auto label = make("ab\nabab", 20.0f, Size::ZERO, TextHAlignment::CENTER);
    const auto& lines = label->getLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].x, (lines[1].width - lines[0].width) / 2, 1e-3f);
    EXPECT_NEAR(lines[0].baseline - lines[1].baseline, lineHeight, 1e-3f);
}

TEST(LabelTest, MissingOrBadFontGivesAnEmptyLabelAndOneLogLine) {
    const std::string notAFont = scene_test::fixture("digits.fnt");
    for (const std::string& font : {std::string("fonts/no_such_font.ttf"), notAFont}) {
        SCOPED_TRACE(font);
        LogCapture log;
        RefPtr<Label> label(Label::createWithTTF("Hello", font, 24.0f));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->getContentSize(), Size::ZERO);
        EXPECT_TRUE(label->getLines().empty());
        EXPECT_EQ(label->inspectText(), "Hello");
        EXPECT_EQ(log.lines().size(), 1u);
        // Later changes keep it empty and quiet.
        label->setString("Other");
        label->setDimensions(100, 0);
        EXPECT_EQ(label->getContentSize(), Size::ZERO);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST(LabelTest, FontIsFoundThroughSearchPathsAndShared) {
    char dirTemplate[] = "/tmp/rb_widgets_font_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    auto* fu = engine::FileUtils::getInstance();
    ASSERT_TRUE(fu->createDirectory(dir + "/fonts"));
    {
        std::ifstream in(kFontFile, std::ios::binary);
        std::ofstream out(dir + "/fonts/arial.ttf", std::ios::binary);
        out << in.rdbuf();
    }
    const auto saved = fu->getSearchPaths();
    fu->addSearchPath(dir, true);

    RefPtr<Label> label(Label::createWithTTF("Hello", "fonts/arial.ttf", 20.0f));
    RefPtr<Label> again(Label::createWithTTF("Hello", "fonts/arial.ttf", 30.0f));
    EXPECT_FLOAT_EQ(label->getContentSize().width, widthOf("Hello"));
    EXPECT_EQ(label->getFont(), again->getFont());  // one face per file

    // The game's label classes set everything after creation.
    RefPtr<Label> later(Label::create());
    EXPECT_EQ(later->getContentSize(), Size::ZERO);
    later->setString("Hello");
    later->setSystemFontSize(20.0f);
    later->setSystemFontName("fonts/arial.ttf");
    EXPECT_EQ(later->getContentSize(), label->getContentSize());

    fu->setSearchPaths(saved);
    std::remove((dir + "/fonts/arial.ttf").c_str());
    std::remove((dir + "/fonts").c_str());
    std::remove(dir.c_str());
}

TEST(LabelTest, Utf8TextWithMissingGlyphsIsMeasured) {
    auto font = make("x")->getFont();
    ASSERT_TRUE(font);
    // Vietnamese is in the face; a private-use character is in no face of
    // the pack and measures as the face's default glyph.
    EXPECT_TRUE(font->hasGlyph(U'ệ'));
    EXPECT_GT(widthOf("Tiếng Việt"), widthOf("Tieng Viet") - 1e-3f);
    EXPECT_FALSE(font->hasGlyph(U'\uE000'));
    EXPECT_EQ(&font->faceFor(U'\uE000'), font.get());
    const float unknown = widthOf("\uE000\uE000\uE000");
    EXPECT_GT(unknown, 0.0f);
    EXPECT_NEAR(unknown, 3.0f * font->getAdvance(U'\uE000', 20.0f), 1e-3f);

    // Malformed bytes stand as replacement characters; nothing breaks.
    const std::u32string decoded = engine::TrueTypeFont::decodeUtf8("a\xC3(\xE2\x82\xF0");
    EXPECT_EQ(decoded, (std::u32string{U'a', 0xFFFD, U'(', 0xFFFD, 0xFFFD}));
    EXPECT_EQ(engine::TrueTypeFont::encodeUtf8(engine::TrueTypeFont::decodeUtf8("Tiếng 中文")), "Tiếng 中文");
    EXPECT_GT(widthOf("a\xC3(\xE2\x82\xF0"), 0.0f);
}

}  // namespace

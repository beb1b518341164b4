/*
 * Lays out short texts with a small bitmap font and checks the label's size, the quad placed for
 * each glyph and what happens when glyphs or fonts are missing. Expected numbers are worked out by
 * hand from the font's advances, offsets and kerning, with y running upwards from the bottom of
 * the label.
 */
#include "engine/scene/LabelBMFont.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/RefPtr.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace {

using engine::LabelBMFont;
using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::TextHAlignment;
using scene_test::fixture;
using scene_test::LogCapture;

// digits.fnt: '0' advances 12, '1' 8, 'A' 15, 'V' 14, ' ' 7; "AV" kerns by −3;
// line height 30.
TEST(LabelBMFontTest, WidthIsTheSumOfAdvancesAndKerning) {
    struct Case {
        const char* text;
        Size size;
        size_t lines;
    };
    // "AV" is 15 + 14 − 3 = 26 wide. In "01\nAV0" the lines measure 20 and 26 + 12 = 38, and the
    // wider one sets the width. A trailing newline still opens a second, empty line, so "0\n" is
    // 60 high, while the empty text has no lines at all.
    const Case cases[] = {
        {"", Size(0, 0), 0},          {"0", Size(12, 30), 1},
        {"0101", Size(40, 30), 1},    {"AV", Size(26, 30), 1},  // kerned pair
        {"VA", Size(29, 30), 1},                                // no pair that way round
        {"A V", Size(36, 30), 1},                               // only direct neighbours kern
        {"01\nAV0", Size(38, 60), 2}, {"0\n", Size(12, 60), 2},
    };
    RefPtr<LabelBMFont> label(LabelBMFont::create("", fixture("digits.fnt")));
    ASSERT_TRUE(label);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        label->setString(c.text);
        EXPECT_EQ(label->getContentSize(), c.size);
        EXPECT_EQ(label->getStringNumLines(), c.lines);
        EXPECT_EQ(label->inspectText(), c.text);
    }
}

TEST(LabelBMFontTest, QuadsPlaceGlyphsFromTheirPage) {
    RefPtr<LabelBMFont> label(LabelBMFont::create("0\n01", fixture("digits.fnt"), TextHAlignment::CENTER));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getContentSize(), Size(20, 60));
    const auto& quads = label->getQuads();
    // The newline takes up no quad, so indices count drawn glyphs and not characters.
    ASSERT_EQ(quads.size(), 3u);
    for (const auto& q : quads) EXPECT_EQ(q.pageFile, fixture("digits.png"));
    // '0' on the first line: centred (shift 4), xoffset 1; its top sits yoffset
    // 4 below the line's top at 60.
    EXPECT_EQ(quads[0].source, Rect(0, 0, 10, 20));
    EXPECT_EQ(quads[0].destination, Rect(5, 36, 10, 20));
    // "01" on the second line (top at 30): '1' follows the pen at 12.
    EXPECT_EQ(quads[1].destination, Rect(1, 6, 10, 20));
    EXPECT_EQ(quads[2].source, Rect(10, 0, 6, 20));
    // x is the pen at 12 plus an offset of 2 for '1'; y is 30 − 4 − 20 = 6.
    EXPECT_EQ(quads[2].destination, Rect(14, 6, 6, 20));

    label->setAlignment(TextHAlignment::RIGHT);
    // The first line is 12 wide in a label of 20, so it shifts by 8, plus the xoffset of 1.
    EXPECT_EQ(label->getQuads()[0].destination.origin.x, 9.0f);
}

TEST(LabelBMFontTest, MissingGlyphsAndFontsAreLoggedNotFatal) {
    {
        LogCapture log;
        RefPtr<LabelBMFont> label(LabelBMFont::create("0x1", fixture("digits.fnt")));
        ASSERT_TRUE(label);
        // 12 + 8: the unknown 'x' adds neither width nor a quad.
        EXPECT_EQ(label->getContentSize(), Size(20, 30));
        EXPECT_EQ(label->getQuads().size(), 2u);
        EXPECT_EQ(log.count("U+0078"), 1u);
    }
    for (const std::string& fnt : {std::string("fonts/none.fnt"), fixture("nocommon.fnt")}) {
        SCOPED_TRACE(fnt);
        LogCapture log;
        RefPtr<LabelBMFont> label(LabelBMFont::create("123", fnt));
        ASSERT_TRUE(label);  // usable, just empty
        EXPECT_EQ(label->getContentSize(), Size::ZERO);
        EXPECT_EQ(log.lines().size(), 1u);
        // The new text is kept and can be read back, though without a font it still measures
        // nothing.
        label->setString("45");
        EXPECT_EQ(label->getContentSize(), Size::ZERO);
        EXPECT_EQ(label->inspectText(), "45");
    }
}

}  // namespace

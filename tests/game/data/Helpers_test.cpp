/*
 * Tests free helper functions for formatting numbers into patterns and for placing nodes, sprites
 * and masks. The formatting test needs no scene. The others run on SceneHelpers, because the
 * helpers they call read global state: the window size, the sprite frame cache and the file search
 * paths. Expected positions are worked out for a window of 720 x 1280.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "DataTestSupport.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/GLView.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

namespace {

using datatest::fixtureDir;
using datatest::LogCapture;

// The single int goes into each integer placeholder, so "a_%d_%d.plist" with 3 gives
// "a_3_3.plist". Specifiers that need another kind of argument, or a second one as "%*d" does,
// stay in the text as written, and "%%" becomes one percent sign. 42 reads 2a in hex and 52 in
// octal.
TEST(FormatString, NumberedKeys) {
    const struct {
        const char* format;
        int value;
        const char* text;
    } cases[] = {
        {"SongBestTiles%d", 12, "SongBestTiles12"},
        {"GunType%d", -3, "GunType-3"},
        {"mSongIsLike%d_Num", 88316, "mSongIsLike88316_Num"},
        {"%dr.mp3", 7, "7r.mp3"},
        {"a_%d_%d.plist", 3, "a_3_3.plist"},
        {"%05d|%-4d|%+d|%x|%X|%o|%u", 42, "00042|42  |+42|2a|2A|52|42"},
        {"%ld and %lld", 9, "9 and 9"},
        {"50%% off %d", 2, "50% off 2"},
        {"%s %f %n %c %*d %p", 1, "%s %f %n %c %*d %p"},
        {"%", 1, "%"},
        {"", 5, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ozk_formatText(c.format, c.value), c.text) << c.format;
        EXPECT_STREQ(ozk_formatString(c.format, c.value), c.text) << c.format;
    }
    // Widths are limited, so a data pattern cannot make a huge text.
    EXPECT_EQ(ozk_formatText("%99999999999d", 1), std::string(63, ' ') + "1");
    EXPECT_STREQ(ozk_formatString(nullptr, 1), "");
    // A plain TEST has no TearDown, so the pool is emptied by hand.
    engine::AutoreleasePool::getInstance()->clear();
}

// Gives each test a reset director, a view and the picture fixtures, and clears the shared
// singletons afterwards.
class SceneHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        gametest::makeView();
        engine::FileUtils::getInstance()->setSearchPaths({fixtureDir("pictures")});
    }
    void TearDown() override {
        // The cache outlives the test, and frames left in it would win over files of the same name
        // in the next one.
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::FileUtils::getInstance()->setSearchPaths({});
        engine::Director::getInstance()->reset();
    }
};

TEST_F(SceneHelpers, PerVecUsesTheNodeOrTheWindow) {
    engine::Node* node = engine::Node::create();
    node->setContentSize(engine::Size(200, 50));
    // Fractions of the node's size: 0.5 of 200 and 0.25 of 50. Without a node the window is the
    // base, so 0.828125 of 1280 gives 1060.
    EXPECT_EQ(perVec(0.5f, 0.25f, node), engine::Vec2(100.0f, 12.5f));
    EXPECT_EQ(perVec(0.85f, 0.3f, nullptr), engine::Vec2(0.85f * 720.0f, 0.3f * 1280.0f));
    EXPECT_EQ(perVec(0.5f, 0.828125f), engine::Vec2(360.0f, 1060.0f));
}

TEST_F(SceneHelpers, CreateSpritePrefersTheFrame) {
    LogCapture log;
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    // "plain.png" is a frame of the sheet and a file: the frame wins.
    engine::Sprite* framed = ozk_CreateSprite("plain.png", false);
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getName(), "plain.png");
    // The size tells the source: the frame is 2 x 3, the file of the same name 8 x 6.
    EXPECT_EQ(framed->getContentSize(), engine::Size(2, 3));

    engine::Sprite* onlyFrame = ozk_CreateSprite("only_frame.png", true);
    EXPECT_EQ(onlyFrame->getContentSize(), engine::Size(5, 7));

    // With the frames gone, the same name has to fall through to the file.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::Sprite* file = ozk_CreateSprite("plain.png");
    EXPECT_EQ(file->getName(), "plain.png");
    EXPECT_EQ(file->getContentSize(), engine::Size(8, 6));

    // A name that is found nowhere gives a sprite without name or texture, not null.
    for (const char* name : {"", "no_such_picture.png"}) {
        engine::Sprite* empty = ozk_CreateSprite(name);
        ASSERT_NE(empty, nullptr) << name;
        EXPECT_EQ(empty->getName(), "") << name;
        EXPECT_EQ(empty->getTexture(), nullptr) << name;
    }
}

TEST_F(SceneHelpers, MaskCoversTheWindowBehindTheDialog) {
    engine::Node* dialog = engine::Node::create();
    engine::Node* panel = engine::Node::create();
    dialog->addChild(panel);
    engine::Scale9Sprite* mask = create_9scale_mask(dialog);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->inspectImage(), "mask9.png");
    EXPECT_FLOAT_EQ(mask->getInsetLeft(), 2.0f);
    EXPECT_FLOAT_EQ(mask->getInsetTop(), 2.0f);
    EXPECT_FLOAT_EQ(mask->getInsetRight(), 2.0f);
    EXPECT_FLOAT_EQ(mask->getInsetBottom(), 2.0f);
    EXPECT_EQ(mask->getParent(), dialog);
    // The panel was added first, yet the negative order puts the mask in front of it in the child
    // list and so behind it on screen.
    EXPECT_EQ(mask->getLocalZOrder(), -1);
    EXPECT_EQ(dialog->getChildren().front(), mask);  // drawn first
    // 204 is 80 % of 255.
    EXPECT_EQ(mask->getOpacity(), 204);
    // The dialog was given no size, so the mask has to take its extent from the window.
    const engine::Rect box = mask->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinX(), 0.0f);
    EXPECT_FLOAT_EQ(box.getMinY(), 0.0f);
    EXPECT_FLOAT_EQ(box.getMaxX(), 720.0f);
    EXPECT_FLOAT_EQ(box.getMaxY(), 1280.0f);
}

TEST_F(SceneHelpers, AlignCentresAPairSideBySide) {
    engine::Node* parent = engine::Node::create();
    parent->setContentSize(engine::Size(400, 100));
    engine::Node* label = engine::Node::create();
    label->setContentSize(engine::Size(100, 30));
    // The scale must count: with the bare width of 100 the pair would be 160 wide and start at 120
    // instead of 70.
    label->setScale(2.0f);  // 200 wide on screen
    label->setPositionY(7.0f);
    engine::Node* icon = engine::Node::create();
    icon->setContentSize(engine::Size(40, 40));
    icon->setPositionY(9.0f);

    alignCenterOnlyPosX(parent, label, icon, 20.0f);
    // 200 + 20 + 40 = 260 centred in 400: from 70 to 330.
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE_RIGHT);
    EXPECT_EQ(icon->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE_LEFT);
    // The label is anchored at its right edge, 70 + 200 = 270. The icon is anchored at its left
    // edge, after the gap of 20, at 290.
    EXPECT_FLOAT_EQ(label->getPositionX(), 270.0f);
    EXPECT_FLOAT_EQ(icon->getPositionX(), 290.0f);
    EXPECT_FLOAT_EQ(label->getPositionY(), 7.0f);
    EXPECT_FLOAT_EQ(icon->getPositionY(), 9.0f);

    // This variant also sets y to half the parent's height, 50. The x values stay the same, so
    // aligning an aligned pair does not shift it.
    alignCenterPosX(parent, label, icon, 20.0f);
    EXPECT_FLOAT_EQ(label->getPositionX(), 270.0f);
    EXPECT_FLOAT_EQ(label->getPositionY(), 50.0f);
    EXPECT_FLOAT_EQ(icon->getPositionY(), 50.0f);
}

}  // namespace

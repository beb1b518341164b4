/*
 * Checks the small helpers the interface code shares: number formatting, picture look-up, layout,
 * scale animations and node queries. The formatting test needs no scene. The picture and layout
 * tests build a view and search a fixture folder whose sheet and loose files share a name but not
 * a size, so the size tells which source was used. The animation and node tests run on a live
 * scene, where stepping frames moves the actions on. Null nodes and missing pictures are tried
 * along the way, because each helper has its own answer for them.
 */
#include "Classes/gui/ozkHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Classes/gui/ozkFormat.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "GuiTestEnv.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"

namespace {

using gametest::LogCapture;

std::string fixtureDir(const std::string& name) {
    return std::string(RB_SOURCE_DIR) + "/tests/fixtures/data/" + name;
}

// One value serves every integer conversion in a pattern, so "a_%d_%d.plist" with 3 gives
// "a_3_3.plist". Flags, widths and the l and ll lengths are honoured, while conversions that are
// not for integers, and a lone percent sign, are copied as they stand.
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
    // A null pattern gives an empty text, not a null pointer, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(ozk_formatString(nullptr, 1), "");
    // No fixture tidies up after this test, so it empties the shared pool itself, once the last
    // returned pointer has been compared.
    engine::AutoreleasePool::getInstance()->clear();
}

class SceneHelpers : public ::testing::Test {
protected:
    // The reset comes before the view is made, so that the view belongs to the fresh director. The
    // search path then holds the fixture folder alone, which decides what a name such as
    // "plain.png" finds.
    void SetUp() override {
        engine::Director::getInstance()->reset();
        gametest::makeView();
        engine::FileUtils::getInstance()->setSearchPaths({fixtureDir("pictures")});
    }
    // The frame cache and the search paths are shared by the whole process. Frames left behind
    // would win over the loose files of the same name in the next test.
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::FileUtils::getInstance()->setSearchPaths({});
        engine::Director::getInstance()->reset();
    }
};

TEST_F(SceneHelpers, PerVecUsesTheNodeOrTheWindow) {
    engine::Node* node = engine::Node::create();
    node->setContentSize(engine::Size(200, 50));
    // The fractions are taken of the node's own size: 0.5 * 200 = 100 and 0.25 * 50 = 12.5.
    EXPECT_EQ(perVec(0.5f, 0.25f, node), engine::Vec2(100.0f, 12.5f));
    EXPECT_EQ(perVec(0.85f, 0.3f, nullptr), engine::Vec2(0.85f * 720.0f, 0.3f * 1280.0f));
    // Leaving the node out means the window as well: 0.5 * 720 = 360 and 0.828125 * 1280 = 1060.
    EXPECT_EQ(perVec(0.5f, 0.828125f), engine::Vec2(360.0f, 1060.0f));
}

TEST_F(SceneHelpers, CreateSpritePrefersTheFrame) {
    LogCapture log;
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    // "plain.png" is a frame of the sheet and a file: the frame wins.
    engine::Sprite* framed = ozk_CreateSprite("plain.png", false);
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getName(), "plain.png");
    EXPECT_EQ(framed->getContentSize(), engine::Size(2, 3));

    engine::Sprite* onlyFrame = ozk_CreateSprite("only_frame.png", true);
    EXPECT_EQ(onlyFrame->getContentSize(), engine::Size(5, 7));

    // With the cache empty the same name falls through to the loose file, which is 8 x 6 where the
    // frame was 2 x 3.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::Sprite* file = ozk_CreateSprite("plain.png");
    EXPECT_EQ(file->getName(), "plain.png");
    EXPECT_EQ(file->getContentSize(), engine::Size(8, 6));

    // A failed look-up still yields a sprite, without name or texture, so the result can be placed
    // in a scene without a null check.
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
    // The panel is added before the mask, so the order checked below must come from the mask's
    // z-order of -1 and not from the order of adding.
    dialog->addChild(panel);
    engine::Scale9Sprite* mask = create_9scale_mask(dialog);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->inspectImage(), "mask9.png");
    EXPECT_FLOAT_EQ(mask->getInsetLeft(), 2.0f);
    EXPECT_FLOAT_EQ(mask->getInsetTop(), 2.0f);
    EXPECT_FLOAT_EQ(mask->getInsetRight(), 2.0f);
    EXPECT_FLOAT_EQ(mask->getInsetBottom(), 2.0f);
    EXPECT_EQ(mask->getParent(), dialog);
    EXPECT_EQ(mask->getLocalZOrder(), -1);
    EXPECT_EQ(dialog->getChildren().front(), mask);  // drawn first
    // 204 of 255 is 80 % opaque.
    EXPECT_EQ(mask->getOpacity(), 204);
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
    // The scaled width has to count. With the plain 100 the pair would be 160 wide and start at
    // 120, which would put the label's right edge at 220 instead of 270.
    label->setScale(2.0f);  // 200 wide on screen
    label->setPositionY(7.0f);
    engine::Node* icon = engine::Node::create();
    icon->setContentSize(engine::Size(40, 40));
    icon->setPositionY(9.0f);

    alignCenterOnlyPosX(parent, label, icon, 20.0f);
    // 200 + 20 + 40 = 260 centred in 400: from 70 to 330.
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE_RIGHT);
    EXPECT_EQ(icon->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE_LEFT);
    // With these anchors each position is the edge facing the gap: the label ends at 70 + 200 =
    // 270 and the icon begins 20 further on, at 290.
    EXPECT_FLOAT_EQ(label->getPositionX(), 270.0f);
    EXPECT_FLOAT_EQ(icon->getPositionX(), 290.0f);
    EXPECT_FLOAT_EQ(label->getPositionY(), 7.0f);
    EXPECT_FLOAT_EQ(icon->getPositionY(), 9.0f);

    // The same horizontal result, but this variant also moves both to half the parent's height,
    // where the one above left 7 and 9 alone.
    alignCenterPosX(parent, label, icon, 20.0f);
    EXPECT_FLOAT_EQ(label->getPositionX(), 270.0f);
    EXPECT_FLOAT_EQ(label->getPositionY(), 50.0f);
    EXPECT_FLOAT_EQ(icon->getPositionY(), 50.0f);
}

TEST_F(SceneHelpers, FrameOrFileLookUpPrefersTheFrame) {
    LogCapture log;
    EXPECT_EQ(ozk_WinSize(), engine::Size(720, 1280));
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    EXPECT_TRUE(ozk_HasSpriteFrame("plain.png"));
    // Only the cache is asked: "mask9.png" exists as a file in the fixture folder and still gives
    // false.
    EXPECT_FALSE(ozk_HasSpriteFrame("mask9.png"));
    EXPECT_FALSE(ozk_HasSpriteFrame(""));

    // A frame of the sheet, then a loose file, through the same call.
    engine::Scale9Sprite* framed = ozk_CreateFrameOrFile<engine::Scale9Sprite>("only_frame.png");
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->inspectImage(), "only_frame.png");
    EXPECT_EQ(framed->getContentSize(), engine::Size(5, 7));
    engine::Scale9Sprite* file = ozk_CreateFrameOrFile<engine::Scale9Sprite>("mask9.png");
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file->inspectImage().find("mask9.png"), std::string::npos);
    // Null here, unlike ozk_CreateSprite, which hands back an empty sprite for the same name.
    EXPECT_EQ(ozk_CreateFrameOrFile<engine::Sprite>("no_such_picture.png"), nullptr);
}

TEST_F(SceneHelpers, SetPictureSwapsToAFrameOrAFileAndKeepsItOtherwise) {
    LogCapture log;
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    engine::Sprite* sprite = ozk_CreateSprite("plain.jpg");
    ASSERT_NE(sprite->getTexture(), nullptr);

    // "plain.png" is a frame and a file: the frame is shown.
    EXPECT_TRUE(ozk_SetPicture(sprite, "plain.png"));
    EXPECT_EQ(sprite->inspectImage(), "plain.png");
    EXPECT_EQ(sprite->getContentSize(), engine::Size(2, 3));

    EXPECT_TRUE(ozk_SetPicture(sprite, "mask9.png"));
    EXPECT_NE(sprite->inspectImage().find("mask9.png"), std::string::npos);
    // Remembered after the last successful swap, so the loop below shows that a failed one changes
    // neither the picture nor the size.
    const std::string shown = sprite->inspectImage();
    const engine::Size size = sprite->getContentSize();

    // Neither a frame nor a file, or no name: the picture stays.
    for (const char* name : {"no_such_picture.png", ""}) {
        EXPECT_FALSE(ozk_SetPicture(sprite, name)) << name;
        EXPECT_EQ(sprite->inspectImage(), shown) << name;
        EXPECT_EQ(sprite->getContentSize(), size) << name;
    }
    // A node that is not a sprite, or none, is left alone.
    engine::Node* plainNode = engine::Node::create();
    EXPECT_FALSE(ozk_SetPicture(plainNode, "plain.png"));
    EXPECT_FALSE(ozk_SetPicture(nullptr, "plain.png"));
}

// The pop-in and pulse animations, sampled frame by frame on a running scene.
class AnimationHelpers : public guitest::GuiTest {
protected:
    // The node has to hang in the running scene, or stepping frames would not move its actions on.
    engine::Node* addNode() {
        engine::Node* node = engine::Node::create();
        scene_->addChild(node);
        return node;
    }
    // Steps the frames and checks the scale after each of the given counts
    // (counted from the start).
    static void expectScales(engine::Node* node, const std::vector<std::pair<int, float>>& samples) {
        int done = 0;
        for (const auto& [frame, scale] : samples) {
            frames(frame - done);
            done = frame;
            EXPECT_NEAR(node->getScaleX(), scale, 1e-4f) << "frame " << frame;
            EXPECT_NEAR(node->getScaleY(), scale, 1e-4f) << "frame " << frame;
        }
    }
};

TEST_F(AnimationHelpers, PopInOvershootsThenSettles) {
    engine::Node* node = addNode();
    // The earlier scale plays no part: the pop-in drops it to 0 at once and ends at 1.0, not at
    // 0.7.
    node->setScale(0.7f);
    ozk_PopIn(node);
    EXPECT_FLOAT_EQ(node->getScale(), 0.0f);
    // 1.1 at 0.1 s, 1.0 at 0.2 s, and it stays there.
    expectScales(node, {{3, 0.55f}, {6, 1.1f}, {9, 1.05f}, {12, 1.0f}, {30, 1.0f}});
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    ozk_PopIn(nullptr);  // no node: nothing happens
}

TEST_F(AnimationHelpers, DelayedPopInWaitsThenBouncesToItsScale) {
    engine::Node* node = addNode();
    // The bounce is a fixed amount around the target, 0.2 above and then 0.1 below. For 0.8 that
    // makes 1.0 and 0.7, where a factor of 1.2 would have made 0.96.
    ozk_PopInAfter(node, 0.5f, 0.8f);
    // Scale 0 for 0.5 s, 1.0 at 0.7 s, 0.7 at 0.8 s, 0.8 at 0.9 s.
    expectScales(node, {{29, 0.0f}, {30, 0.0f}, {42, 1.0f}, {48, 0.7f}, {54, 0.8f}, {70, 0.8f}});

    engine::Node* plain = addNode();
    // Without a target scale it is 1.0, hence the peaks 1.2 and 0.9. With no delay the same
    // corners come 30 frames earlier: 42, 48 and 54 become 12, 18 and 24.
    ozk_PopInAfter(plain, 0.0f);
    expectScales(plain, {{12, 1.2f}, {18, 0.9f}, {24, 1.0f}});
}

TEST_F(AnimationHelpers, PulsesRiseAndReturnToFullSize) {
    engine::Node* once = addNode();
    // Up to 1.3 in 0.2 s, which is 12 frames, then back to 1.0 in 0.3 s, which is 18 more.
    once->runAction(ozk_PulseAction(1.3f, 0.2f, 0.3f));
    expectScales(once, {{12, 1.3f}, {30, 1.0f}, {60, 1.0f}});
    EXPECT_EQ(once->getNumberOfRunningActions(), 0u);

    // The breathing pulse: 1.025, 1.0, 0.975, 1.0 at 0.3 s steps, forever.
    engine::Node* breathing = addNode();
    breathing->runAction(ozk_PulseForeverAction(0.3f));
    // Each leg is 18 frames and a round is four legs, 72 frames. Frame 90 is the first peak of the
    // second round and 144 the end of it.
    expectScales(breathing, {{18, 1.025f}, {36, 1.0f}, {54, 0.975f}, {72, 1.0f}, {90, 1.025f}, {144, 1.0f}});
    EXPECT_EQ(breathing->getNumberOfRunningActions(), 1u);
}

// Fitting, refreshing, turning and the touch tests the controls share.
class NodeHelpers : public guitest::GuiTest {};

// The scale is the room divided by the node's width, kept between the smallest scale and 1: 150 /
// 200 = 0.75, while 50 / 200 = 0.25 is lifted to 0.5. Room of zero or less is not divided at all
// and gives 1.
TEST_F(NodeHelpers, FitWidthShrinksIntoTheRoomDownToTheSmallestScaleAndNeverGrows) {
    const struct {
        float room;
        float minScale;
        float scale;
    } cases[] = {
        {100.0f, 0.0f, 0.5f},   // twice too wide
        {200.0f, 0.0f, 1.0f},   // fits exactly
        {300.0f, 0.0f, 1.0f},   // room to spare: no growing
        {0.0f, 0.0f, 1.0f},     // no room at all: left at full size
        {-20.0f, 0.5f, 1.0f},   // nor with a smallest scale
        {150.0f, 0.5f, 0.75f},  // above the smallest scale
        {50.0f, 0.5f, 0.5f},    // would be a quarter: held at half
    };
    engine::Node* node = engine::Node::create();
    node->setContentSize(engine::Size(200, 40));
    for (const auto& c : cases) {
        // This also shows that the unscaled width is measured: counting the 3.0 would make the
        // node 600 wide and give a sixth for a room of 100.
        node->setScale(3.0f);  // an earlier fit or look is replaced
        EXPECT_FLOAT_EQ(ozk_FitWidth(node, c.room, c.minScale), c.scale) << c.room << " " << c.minScale;
        EXPECT_FLOAT_EQ(node->getScaleX(), c.scale) << c.room << " " << c.minScale;
        EXPECT_FLOAT_EQ(node->getScaleY(), c.scale) << c.room << " " << c.minScale;
    }
    // With no node the answer is the neutral scale, so a caller can go on calculating with it.
    EXPECT_FLOAT_EQ(ozk_FitWidth(nullptr, 10.0f), 1.0f);
}

TEST_F(NodeHelpers, RefreshTextPutsBackTheTranslationOfALabelsKey) {
    // The table has to be loaded before the label is made, since the label is given a key and not
    // a text.
    MultiLanguageManagerLabel::getInstance()->init("data/language.json");
    MultiLangLabelTTF* label = MultiLangLabelTTF::create("coming_soon", 30.0f, engine::Color3B::WHITE);
    ASSERT_NE(label, nullptr);
    // Overwrites the shown text only. The label still knows its key, which is what the refresh
    // reads.
    label->setString("stale");
    EXPECT_EQ(ozk_RefreshText(label), label);
    EXPECT_EQ(label->getString(), "Coming soon");

    // Anything else is handed back untouched.
    MySelfLabelTTF* fixed = MySelfLabelTTF::create("as it is", 30.0f, engine::Color3B::WHITE);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(ozk_RefreshText(fixed), fixed);
    EXPECT_EQ(fixed->getString(), "as it is");
    EXPECT_EQ(ozk_RefreshText(nullptr), nullptr);
}

TEST_F(NodeHelpers, VisibleUpToRootAsksEveryAncestor) {
    engine::Node* outer = engine::Node::create();
    engine::Node* inner = engine::Node::create();
    engine::Node* leaf = engine::Node::create();
    scene_->addChild(outer);
    outer->addChild(inner);
    inner->addChild(leaf);
    EXPECT_TRUE(ozk_IsVisibleUpToRoot(leaf));
    outer->setVisible(false);
    EXPECT_FALSE(ozk_IsVisibleUpToRoot(leaf));
    // The walk goes upwards only, so a hidden child does not matter to the scene, nor further down
    // to `inner` when `leaf` is hidden.
    EXPECT_TRUE(ozk_IsVisibleUpToRoot(scene_));
    outer->setVisible(true);
    leaf->setVisible(false);
    EXPECT_FALSE(ozk_IsVisibleUpToRoot(leaf));
    EXPECT_TRUE(ozk_IsVisibleUpToRoot(inner));
    EXPECT_FALSE(ozk_IsVisibleUpToRoot(nullptr));
}

TEST_F(NodeHelpers, ContainsWorldPointUsesTheNodesPlaceAndScale) {
    engine::Node* parent = engine::Node::create();
    parent->setPosition(100.0f, 200.0f);
    scene_->addChild(parent);
    engine::Node* node = engine::Node::create();
    node->setContentSize(engine::Size(50, 20));
    node->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    node->setScale(2.0f);  // 100 x 40 around (150, 250) in the window
    node->setPosition(50.0f, 50.0f);
    parent->addChild(node);
    // The node covers x from 100 to 200 and y from 230 to 270. The outer points stand one unit to
    // either side of an edge, so rounding on the edge itself cannot decide a case.
    const struct {
        engine::Vec2 at;
        bool inside;
    } cases[] = {
        {{150.0f, 250.0f}, true},  {{101.0f, 231.0f}, true},  {{199.0f, 269.0f}, true},
        {{99.0f, 250.0f}, false},  {{201.0f, 250.0f}, false}, {{150.0f, 271.0f}, false},
        {{150.0f, 229.0f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ozk_ContainsWorldPoint(node, c.at), c.inside) << c.at.x << "," << c.at.y;
    }
    EXPECT_FALSE(ozk_ContainsWorldPoint(nullptr, engine::Vec2(150.0f, 250.0f)));
}

TEST_F(NodeHelpers, InVisibleListOnlyWhereTheNearestListShowsItsContent) {
    engine::ScrollView* list = engine::ScrollView::create(engine::Size(720, 300));
    ASSERT_NE(list, nullptr);
    // The view now spans y from 100 to 400 in the window, so 250 lies in it while 50 and 450 do
    // not.
    list->setPosition(0.0f, 100.0f);
    scene_->addChild(list);
    engine::Node* row = engine::Node::create();
    engine::Node* control = engine::Node::create();
    list->getContainer()->addChild(row);
    // Two levels below the container, so the helper has to climb to find the list. The control is
    // given no size: only the list's view counts here, and whether the point hits the control is a
    // question for ozk_ContainsWorldPoint.
    row->addChild(control);
    EXPECT_TRUE(ozk_IsInVisibleList(control, engine::Vec2(10.0f, 250.0f)));
    EXPECT_FALSE(ozk_IsInVisibleList(control, engine::Vec2(10.0f, 50.0f)));   // below the view
    EXPECT_FALSE(ozk_IsInVisibleList(control, engine::Vec2(10.0f, 450.0f)));  // above it
    // A list passed in itself is judged by its own view.
    EXPECT_FALSE(ozk_IsInVisibleList(list, engine::Vec2(10.0f, 50.0f)));
    // Outside any list every point counts.
    engine::Node* loose = engine::Node::create();
    scene_->addChild(loose);
    EXPECT_TRUE(ozk_IsInVisibleList(loose, engine::Vec2(10.0f, 50.0f)));
    // No node counts as being outside any list, so the answer is true, whereas the visibility and
    // touch tests above answer false for null.
    EXPECT_TRUE(ozk_IsInVisibleList(nullptr, engine::Vec2(10.0f, 50.0f)));
}

// The turns add up on top of the starting angle: 20 + 15.5 - 5 = 30.5 about y, with x and z as
// they were.
TEST_F(NodeHelpers, TurnAboutVerticalAddsToTheYRotationOnly) {
    engine::Node* model = engine::Node::create();
    model->setRotation3D(engine::Vec3(10.0f, 20.0f, 30.0f));
    ozk_TurnAboutVertical(model, 15.5f);
    ozk_TurnAboutVertical(model, -5.0f);
    const engine::Vec3 r = model->getRotation3D();
    EXPECT_FLOAT_EQ(r.x, 10.0f);
    EXPECT_FLOAT_EQ(r.y, 30.5f);
    EXPECT_FLOAT_EQ(r.z, 30.0f);
    ozk_TurnAboutVertical(nullptr, 1.0f);  // no node: nothing happens
}

}  // namespace

/*
 * Checks the pieces dialogs are built from on a bare 600 x 400 panel: a title row, a captioned
 * button and a corner close button. The tests call a builder, then read back the nodes it added by
 * name, place and picture. The title row takes two steps: addTitleRow makes the ornament and the
 * label, and fitTitleRow scales and places them, reaching them through the panel and the title's
 * name. Button callbacks are run through activate(), without a touch.
 */
#include "Classes/menus/DialogParts.h"

#include <gtest/gtest.h>

#include <string>

#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "engine/scene/Label.h"
#include "tests/support/GameTestEnv.h"

namespace {

class DialogPartsTest : public gametest::GameTest {
protected:
    DialogPartsTest() : GameTest("dialogparts", 1) {}

    void SetUp() override {
        // A fatal failure inside the base SetUp ends just that function; the wrapper makes this
        // one stop too, before it builds on a half-made environment.
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        scene_ = gametest::runEmptyScene();
        panel_ = engine::Node::create();
        panel_->setContentSize(engine::Size(600, 400));
        // The panel sits away from the scene's origin, so the middle at x = 300 expected below
        // holds in the panel's own space and not in the scene's.
        panel_->setPosition(60.0f, 400.0f);
        scene_->addChild(panel_);
    }

    // The left and right edges of a node in its parent.
    static float leftOf(const engine::Node* node) { return node->getBoundingBox().getMinX(); }
    static float rightOf(const engine::Node* node) { return node->getBoundingBox().getMaxX(); }

    engine::Node* panel_ = nullptr;
};

TEST_F(DialogPartsTest, TheTitleRowShrinksToItsRoomAndIsCentredAsAPair) {
    MultiLangLabelTTF* title = DialogParts::addTitleRow(panel_, "delay_Adjustment", 48.0f,
                                                        engine::Color3B::WHITE, 380.0f, "title", 2);
    ASSERT_NE(title, nullptr);
    engine::Node* icon = panel_->getChildByName(DialogParts::kTitleIconName);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->inspectImage(), DialogParts::kTitleIconPicture);
    EXPECT_EQ(title->getString(), "Latency Calibration");
    const float natural = title->getContentSize().width;
    const float iconWidth = icon->getContentSize().width;

    // The first room leaves the title at full size, the second is built to halve it. With a title
    // 400 wide and an ornament of 50, it is 200 + 50 + 15 = 265; without ornament and gap, 200
    // remain for 400, a scale of 0.5.
    for (const float room : {2000.0f, natural * 0.5f + iconWidth + 15.0f}) {
        DialogParts::fitTitleRow(panel_, "title", room, 15.0f);
        const float expected = room > natural + iconWidth + 15.0f ? 1.0f : 0.5f;
        EXPECT_FLOAT_EQ(title->getScale(), expected) << room;
        // Ornament, gap, title, centred on the panel's middle.
        EXPECT_NEAR(leftOf(title) - rightOf(icon), 15.0f, 1e-3f) << room;
        EXPECT_NEAR((leftOf(icon) + rightOf(title)) * 0.5f, 300.0f, 1e-3f) << room;
        EXPECT_FLOAT_EQ(icon->getPositionY(), 380.0f);
        EXPECT_FLOAT_EQ(title->getPositionY(), 380.0f);
    }

    // A new language: the title takes its text before it is fitted.
    MultiLanguageManager::getInstance()->changeLanguage(MultiLanguageManager::kGerman);
    // The wrong text shows that fitTitleRow looks the text up again for the current language
    // instead of measuring what the label holds.
    title->setString("stale");
    DialogParts::fitTitleRow(panel_, "title", 2000.0f, 15.0f);
    EXPECT_EQ(title->getString(), "Latenz anpassen");
    EXPECT_NEAR((leftOf(icon) + rightOf(title)) * 0.5f, 300.0f, 1e-3f);
}

TEST_F(DialogPartsTest, ACaptionedButtonCarriesItsCaptionInItsMiddle) {
    int taps = 0;
    MySprite* named = DialogParts::addCaptionedButton(
        panel_, 6, "mOKBtn", "Check/jswq_bt_3.png", [&taps](MySprite*) { ++taps; }, ClickEffectScale,
        {"confirm", 40.0f, engine::Color3B(238, 255, 254), "mOKLabel"});
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getParent(), panel_);
    EXPECT_EQ(named->getName(), "mOKBtn");
    EXPECT_EQ(named->getLocalZOrder(), 6);
    EXPECT_EQ(named->getClickEffect(), ClickEffectScale);
    auto* caption = dynamic_cast<engine::Label*>(named->getChildByName("mOKLabel"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "OK");
    EXPECT_EQ(caption->getColor(), engine::Color3B(238, 255, 254));
    EXPECT_EQ(caption->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(caption->getPosition(), engine::Vec2(150.0f, 48.0f));  // the middle of 300 x 96
    named->activate();
    EXPECT_EQ(taps, 1);

    // Without a name it keeps its picture's.
    MySprite* plain = DialogParts::addCaptionedButton(panel_, 0, "", "Check/jswq_bt_3.png", nullptr,
                                                      ClickEffectNone, {"confirm", 37.0f});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getName(), "Check/jswq_bt_3.png");
    EXPECT_NE(plain->getChildByName(""), nullptr);

    // A picture that does not exist gives null instead of a button, so callers have to check the
    // result.
    EXPECT_EQ(
        DialogParts::addCaptionedButton(panel_, 0, "x", "no/such.png", nullptr, ClickEffectNone, {"confirm"}),
        nullptr);
}

TEST_F(DialogPartsTest, TheCloseButtonSitsOnThePanelsTopRightCorner) {
    int taps = 0;
    MySprite* close = DialogParts::addCloseButton(panel_, 3, [&taps](MySprite*) { ++taps; });
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getName(), "mCloseBtn");
    EXPECT_EQ(close->getLocalZOrder(), 3);
    EXPECT_EQ(close->inspectImage(), DialogParts::kClosePicture);
    // Half of its 76 points inside the panel, 150 above its top.
    EXPECT_EQ(close->getPosition(), engine::Vec2(600.0f - 38.0f, 400.0f + 150.0f));
    close->activate();
    EXPECT_EQ(taps, 1);
    // A null panel is accepted and gives null back.
    EXPECT_EQ(DialogParts::addCloseButton(nullptr, 3, nullptr), nullptr);
}

}  // namespace

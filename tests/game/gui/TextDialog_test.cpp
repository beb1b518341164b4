/*
 * Checks a notice that builds itself, animates and leaves the scene without further calls. The
 * fixture loads the language table first, then opens the notice with one fixed set of arguments,
 * so the tests differ only in background and alignment. Time passes only through the frame calls,
 * 60 to the second, and the end is observed by looking the notice up in the scene by name.
 */
#include "Classes/gui/TextDialog.h"

#include <gtest/gtest.h>

#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "GuiTestEnv.h"
#include "engine/scene/Scale9Sprite.h"

namespace {

using engine::Size;

class TextDialogTest : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        MultiLanguageManagerLabel::getInstance()->init("data/language.json");
    }

    // The gun list's "coming soon" notice, as it opens it.
    TextDialog* open(const std::string& background, int align = 0) {
        TextDialog* dialog = TextDialog::create();
        // The expected numbers below come from these arguments: 100 is the rise, 31 the font size,
        // the two halves the window centre, and 120 and 50 what the panel adds to the text's width
        // and height.
        dialog->setNodeString(background, "coming_soon", 100.0f, 31.0f, 0.5f, 0.5f,
                              engine::Rect(240, 60, 1, 1), 120.0f, 50.0f, align);
        dialog->setName("mTextDialog");
        scene_->addChild(dialog, 2111);
        return dialog;
    }
};

TEST_F(TextDialogTest, RisesFadesInStaysFadesOutAndGoes) {
    TextDialog* dialog = open("qx_bg_3.png");
    auto* panel = dynamic_cast<engine::Scale9Sprite*>(dialog->getPanel());
    MultiLangLabelTTF* label = dialog->getLabel();
    ASSERT_TRUE(panel && label);
    EXPECT_EQ(panel->inspectImage(), "qx_bg_3.png");
    EXPECT_EQ(panel->getCapInsets(), engine::Rect(240, 60, 1, 1));
    EXPECT_EQ(label->getString(), "Coming soon");
    EXPECT_EQ(label->getParent(), panel);
    EXPECT_FLOAT_EQ(label->getFontSize(), 31.0f);
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(label->getColor(), engine::Color3B::WHITE);
    const Size text = label->getContentSize();
    EXPECT_FLOAT_EQ(text.width, 430.0f);
    EXPECT_GT(text.height, 0.0f);
    // The panel is sized from the measured text, so 430 wide gives 550.
    EXPECT_EQ(panel->getContentSize(), Size(text.width + 120, text.height + 50));
    EXPECT_EQ(label->getPosition(),
              engine::Vec2(panel->getContentSize().width / 2, panel->getContentSize().height / 2));
    // Starts invisible, lowered by the rise.
    EXPECT_EQ(panel->getPosition(), engine::Vec2(360, 540));
    EXPECT_EQ(panel->getOpacity(), 0);
    EXPECT_EQ(label->getOpacity(), 0);

    frames(30);  // faded in while rising
    EXPECT_FLOAT_EQ(panel->getPositionY(), 640.0f);
    EXPECT_EQ(panel->getOpacity(), 255);
    EXPECT_EQ(label->getOpacity(), 255);
    frames(30);  // stayed
    EXPECT_FLOAT_EQ(panel->getPositionY(), 640.0f);
    EXPECT_EQ(label->getOpacity(), 255);
    // Half of the last 30 frames: 640 + 100 / 2 = 690, and 255 / 2 is about 128.
    frames(15);  // half way out
    EXPECT_NEAR(panel->getPositionY(), 690.0f, 0.01f);
    EXPECT_NEAR(label->getOpacity(), 128, 1);
    frames(14);
    EXPECT_EQ(scene_->getChildByName("mTextDialog"), dialog);
    step();  // 1.5 s: three fade times
    EXPECT_EQ(scene_->getChildByName("mTextDialog"), nullptr);
}

TEST_F(TextDialogTest, LeftAlignedAndWithoutItsBackground) {
    TextDialog* left = open("qx_bg_3.png", 1);
    EXPECT_EQ(left->getLabel()->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
    // Frees the name, so that the look-up at the end can only mean the second notice.
    left->removeFromParent();

    // A missing background still shows the text, on a plain panel.
    TextDialog* bare = open("no_such_bubble.png");
    ASSERT_NE(bare->getPanel(), nullptr);
    EXPECT_EQ(dynamic_cast<engine::Scale9Sprite*>(bare->getPanel()), nullptr);
    ASSERT_NE(bare->getLabel(), nullptr);
    EXPECT_EQ(bare->getLabel()->getString(), "Coming soon");
    // The plain panel keeps the same margin: 430 + 120.
    EXPECT_EQ(bare->getPanel()->getContentSize().width, 550.0f);
    frames(90);
    EXPECT_EQ(scene_->getChildByName("mTextDialog"), nullptr);
}

}  // namespace

/*
 * Drives the language screen with simulated touches and checks its rows, the stored choice, the
 * texts of labels elsewhere and how it closes. The fixture starts from English, counts language
 * posts, back callbacks and touches that fall through, and keeps the screen in a counted
 * reference. A test opens the screen on an empty scene or on a parent of its own, finds rows by
 * language type and taps them, then compares image names and label texts. The language manager is
 * a singleton that outlives a test, so English is loaded again at the end.
 */
#include "Classes/menus/LanguageSetScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/app/HomeScene.h"
#include "Classes/gui/ozkUITableView.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/menus/LanguageListItem.h"
#include "Classes/menus/SettingLayer.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "tests/support/GameTestEnv.h"

namespace {

using Lang = MultiLanguageManager;

class LanguageSetSceneTest : public gametest::GameTest {
protected:
    LanguageSetSceneTest() : GameTest("language", 7) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        Lang::getInstance()->init("data/language_support.json");
        // The test that taps the current language expects no stored key, so this load must not
        // leave one behind.
        Lang::getInstance()->loadLanguage(Lang::kEnglish, false);
        // Set after the load above, so a post made by it would not count. The comparison adds 0 or
        // 1.
        engine::NotificationCenter::getInstance()->setPostListener(
            [this](const std::string& name) { posted_ += name == Lang::kNotifyLanguage; });
    }

    void TearDown() override {
        // The listener captures the fixture, so it is removed before the fixture goes away, and
        // before the load below could add to the count.
        engine::NotificationCenter::getInstance()->setPostListener(nullptr);
        screen_.reset();
        Lang::getInstance()->loadLanguage(Lang::kEnglish, false);
        GameTest::TearDown();
    }

    void storeDefaults() override {
        store()->setIntegerForKey("mChickenNum", 1);
        store()->setBoolForKey("mShowGunLayer", false);
    }

    // The language screen on an empty scene, counting the touches that reach
    // the game below it.
    void open() {
        scene_ = gametest::runEmptyScene();
        countTouches(scene_, &gameTouches_);
        openOn(scene_);
    }
    void openOn(engine::Node* parent) {
        LanguageSetScene* screen = LanguageSetScene::create();
        ASSERT_NE(screen, nullptr);
        screen_.reset(screen);
        screen->setBackCallback([this](engine::Node*) { ++backs_; });
        parent->addChild(screen, 2001, "mLanguageLayer");
        step();
        // Comes after the frame that shows the screen, so sounds played while opening do not
        // appear in a test's takeEffects(). The counters of the fixture are not reset here.
        forgetRecords();
    }

    // The rows the list shows, top first.
    std::vector<LanguageListItem*> rows() const {
        // Covers the visible cells alone: a language scrolled out of view has no row here. A cell
        // without a "content" child of the row type is skipped.
        std::vector<LanguageListItem*> out;
        for (engine::TableViewCell* cell : screen_->getTableView()->getTableView()->getVisibleCells()) {
            if (auto* row = dynamic_cast<LanguageListItem*>(cell->getChildByName("content")))
                out.push_back(row);
        }
        // Each row sits in its own cell, so local positions cannot be compared. World y grows
        // upwards, which makes the larger value the higher row.
        std::sort(out.begin(), out.end(), [](LanguageListItem* a, LanguageListItem* b) {
            return a->convertToWorldSpace(engine::Vec2()).y > b->convertToWorldSpace(engine::Vec2()).y;
        });
        return out;
    }
    // Searches the present cells on each call, so a row is looked up again after a tap or a
    // scroll. Returns null when the language is out of view.
    LanguageListItem* rowOf(int32_t type) const {
        for (LanguageListItem* row : rows()) {
            if (row->getLanguageType() == type) return row;
        }
        return nullptr;
    }
    // Joins the background and check mark images with a space, so one comparison covers both. The
    // two look constants below have the same form.
    static std::string look(LanguageListItem* row) {
        return row->inspectImage() + " " + row->getChildByName("mCheckMark")->inspectImage();
    }
    // A null node also fails the cast and gives "(none)", so a missing label shows up as a wrong
    // text and not as a crash.
    static std::string text(engine::Node* node) {
        auto* label = dynamic_cast<engine::Label*>(node);
        return label ? label->getString() : "(none)";
    }

    // Keeps the screen alive after it has left its parent, which the back button test needs for
    // its last calls.
    engine::RefPtr<LanguageSetScene> screen_;
    int backs_ = 0;
    int posted_ = 0;
    int gameTouches_ = 0;
};

const std::string kCurrentLook = "setting/szyy_bg_1_2.png setting/item_selected.png";
const std::string kPlainLook = "setting/szyy_bg_1.png setting/item_selected_no.png";

TEST_F(LanguageSetSceneTest, TheRowsListTheSupportedLanguagesWithTheCurrentOneMarked) {
    open();
    const std::vector<LanguageListItem*> shown = rows();
    ASSERT_GE(shown.size(), 8u);
    EXPECT_EQ(screen_->getTableView()->cellCount, Lang::getInstance()->getSupportLanguageCount());
    const std::vector<LanguageDisplayName>& list = Lang::getInstance()->getDisplayNameList();
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i]->getLanguageType(), list[i].languageType) << i;
        EXPECT_EQ(text(shown[i]->getChildByName("mDisplayNameLabel")), list[i].displayName) << i;
        // Expects English, the language loaded in SetUp, to be the first entry of the list.
        EXPECT_EQ(look(shown[i]), i == 0 ? kCurrentLook : kPlainLook) << i;
    }
    EXPECT_EQ(text(findNode(screen_.get(), "mTitleLabel")), "Language");
}

TEST_F(LanguageSetSceneTest, ChoosingALanguageUpdatesEveryRowAndEveryLabelAtOnce) {
    scene_ = gametest::runEmptyScene();
    // An open settings page below the screen, and a label of another screen.
    SettingLayer* settings = SettingLayer::create();
    scene_->addChild(settings, 99, "mSettingLayer");
    // Never added to a scene, so the reference here is what keeps it alive, and its new text shows
    // that the change also reaches labels outside the node tree.
    engine::RefPtr<MultiLangLabelTTF> elsewhere(
        MultiLangLabelTTF::create("confirm", 30, engine::Color3B::WHITE));
    openOn(scene_);

    tap(centreOf(rowOf(Lang::kKorean)));
    EXPECT_EQ(Lang::getInstance()->getCurLanguageType(), Lang::kKorean);
    EXPECT_EQ(store()->getIntegerForKey(Lang::kStoreKey, -1), Lang::kKorean);
    EXPECT_TRUE(data()->getIsSetLanguageLabel());
    EXPECT_EQ(posted_, 1);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"mp3/btn.mp3"});
    for (LanguageListItem* row : rows()) {
        EXPECT_EQ(look(row), row->getLanguageType() == Lang::kKorean ? kCurrentLook : kPlainLook)
            << row->getLanguageDisplayName();
    }
    EXPECT_EQ(text(findNode(screen_.get(), "mTitleLabel")), "언어");
    EXPECT_EQ(elsewhere->getString(), "확인");
    engine::Node* check = findNode(settings, "mCheckItem");
    std::string title;
    for (engine::Node* child : check->getChildren()) {
        if (auto* label = dynamic_cast<engine::Label*>(child)) title = label->getString();
    }
    EXPECT_EQ(title, "지연 보정");

    // Russian, at the end of the list: the long titles of the page below are
    // shrunk to fit.
    engine::TableView* table = screen_->getTableView()->getTableView();
    table->setContentOffset(table->maxContainerOffset());
    ASSERT_NE(rowOf(Lang::kRussian), nullptr);
    tap(centreOf(rowOf(Lang::kRussian)));
    EXPECT_EQ(look(rowOf(Lang::kRussian)), kCurrentLook);
    engine::Node* music = findNode(settings, "mSongVoiceItem");
    for (engine::Node* child : music->getChildren()) {
        if (dynamic_cast<engine::Label*>(child) == nullptr) continue;
        EXPECT_EQ(text(child), "Громкость музыки");
        const engine::Node* bar = music->getChildByName("mSliderBar");
        // Takes the label's x as its left edge and the bar's x as its right edge. A label at 40,
        // 400 wide at scale 0.5, ends at 240; a bar at 600 that is 350 wide begins at 250, so that
        // pair would pass.
        EXPECT_LE(child->getPositionX() + child->getContentSize().width * child->getScaleX(),
                  bar->getPositionX() - bar->getContentSize().width);
    }
}

TEST_F(LanguageSetSceneTest, TappingTheCurrentLanguageOnlyClicks) {
    open();
    tap(centreOf(rowOf(Lang::kEnglish)));
    EXPECT_EQ(posted_, 0);
    EXPECT_FALSE(data()->getIsSetLanguageLabel());
    EXPECT_FALSE(store()->hasKey(Lang::kStoreKey));
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"mp3/btn.mp3"});
}

TEST_F(LanguageSetSceneTest, AVerticalMoveOfMoreThanFivePointsIsAScroll) {
    const struct {
        float dy;
        bool chooses;
    } cases[] = {{5.0f, true}, {-5.0f, true}, {6.0f, false}, {-6.0f, false}, {40.0f, false}};
    for (const auto& c : cases) {
        // A row chosen in the round before leaves Japanese current, which would make the next
        // check true without a tap.
        Lang::getInstance()->loadLanguage(Lang::kEnglish, false);
        open();
        const engine::Vec2 at = centreOf(rowOf(Lang::kJapanese));
        engine::TableView* table = screen_->getTableView()->getTableView();
        const float offset = table->getContentOffset().y;
        touch(engine::TouchKind::BEGAN, at);
        // The finger also drifts 3 points sideways and comes back, so the cases of 5 points show
        // that such a drift does not spoil a choice.
        touch(engine::TouchKind::MOVED, at + engine::Vec2(3.0f, c.dy * 0.5f));
        touch(engine::TouchKind::MOVED, at + engine::Vec2(0.0f, c.dy));
        touch(engine::TouchKind::ENDED, at + engine::Vec2(0.0f, c.dy));
        // For 6 points the row is not chosen, yet the list stays where it was, as the drag is
        // under 10. For 40 points the row is not chosen and the list moves.
        EXPECT_EQ(Lang::getInstance()->getCurLanguageType() == Lang::kJapanese, c.chooses) << c.dy;
        // Beyond the list's own drag threshold the list follows the finger.
        EXPECT_EQ(table->getContentOffset().y != offset, std::fabs(c.dy) > 10.0f) << c.dy;
        screen_->removeFromParent();
    }
}

TEST_F(LanguageSetSceneTest, NothingBelowTheScreenTakesATouch) {
    open();
    for (const engine::Vec2& at : {engine::Vec2(360, 40), engine::Vec2(360, 1260), engine::Vec2(20, 600)}) {
        tap(at);
    }
    step();
    EXPECT_EQ(gameTouches_, 0);
    EXPECT_EQ(Lang::getInstance()->getCurLanguageType(), Lang::kEnglish);
}

TEST_F(LanguageSetSceneTest, TheBackButtonClosesTheScreenOnce) {
    open();
    engine::Node* back = screen_->getChildByName("mBackBtn");
    ASSERT_NE(back, nullptr);
    tap(centreOf(back));
    tap(centreOf(back));  // a second tap while it closes
    stepSeconds(0.1);
    EXPECT_EQ(backs_, 1);
    EXPECT_EQ(screen_->getParent(), nullptr);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"mp3/btn.mp3"});
    // Calls the handler directly on the closed screen, so the single callback does not rest on
    // touches no longer arriving.
    screen_->onBackCallback(nullptr);
    EXPECT_EQ(backs_, 1);
}

TEST_F(LanguageSetSceneTest, TheSongListRealignsItsButtonLabelsAfterAChange) {
    store()->setBoolForKey("mFirstGame", false);
    // Dropped after the store is changed, so the next instance starts from the new value.
    GameData::destroyInstance();
    data()->addSongList(true);
    HomeScene* home = HomeScene::create();
    ASSERT_NE(home, nullptr);
    director()->runWithScene(home);
    step();
    home->addSetLayer();
    step();
    openOn(home);
    tap(centreOf(rowOf(Lang::kVietnamese)));
    EXPECT_TRUE(data()->getIsSetLanguageLabel());
    tap(centreOf(screen_->getChildByName("mBackBtn")));
    stepSeconds(0.1);
    ASSERT_EQ(home->getChildByName("mLanguageLayer"), nullptr);

    // Each video button's icon and label: how many there are, and how many sit
    // side by side, centred on their button.
    auto alignment = [home] {
        std::pair<int, int> counts{0, 0};
        // A std::function, because the lambda has to call itself by name. Children are visited
        // first, so a node lacking the icon or the label still has its subtree searched.
        std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
            for (engine::Node* child : node->getChildren()) visit(child);
            engine::Node* icon = node->getChildByName("mVideoAd");
            engine::Node* label = node->getChildByName("mVideoPlay");
            if (icon == nullptr || label == nullptr) return;
            ++counts.first;
            const float left = icon->getPositionX() - icon->getContentSize().width * icon->getScaleX();
            const float right = label->getPositionX() + label->getContentSize().width * label->getScaleX();
            // The pair is centred when the gaps on both sides are equal, that is when left plus
            // right is the button's width. On a button 200 wide, edges at 30 and 170 add up to 200
            // and count; a label that grows to 190 gives 220 and does not.
            counts.second += std::fabs(left + right - node->getContentSize().width) < 0.5f;
        };
        visit(home->getChildByName("mSongLayer"));
        return counts;
    };
    const std::pair<int, int> before = alignment();
    // Without any video button the final comparison would hold as 0 equals 0.
    ASSERT_GT(before.first, 0);
    EXPECT_LT(before.second, before.first);  // the new texts have other widths

    // Going back to the songs uses up the flag set by the language choice, closes the settings
    // page and lines up the labels again.
    home->onSongBtn();
    EXPECT_FALSE(data()->getIsSetLanguageLabel());
    EXPECT_EQ(home->getChildByName("mSettingLayer"), nullptr);
    const std::pair<int, int> after = alignment();
    EXPECT_EQ(after.second, after.first);
}

}  // namespace

/*
 * Drives the settings page with simulated touches and checks what the player sees against what is
 * stored and applied. Tests write the stored values first, then call open(), which builds a new
 * page from them and empties the recorders, so that later checks see just what the test caused.
 * Rows and their controls are found by node name. Tests that loop over cases remove the page at
 * the end of each round, so that the next open() starts with a scene that holds no older page.
 */
#include "Classes/menus/SettingLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/app/AppSettings.h"
#include "Classes/menus/Switcher.h"
#include "Classes/platform/FunctionLibrary.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/ScrollView.h"
#include "tests/support/GameTestEnv.h"

namespace {

class SettingLayerTest : public gametest::GameTest {
protected:
    SettingLayerTest() : GameTest("settings", 3) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        // AppSettings is one object for the whole process, so page addresses set by one test must
        // not carry over into the next.
        AppSettings::getInstance()->reset();
        scene_ = gametest::runEmptyScene();
    }

    void TearDown() override {
        page_.reset();
        GameTest::TearDown();
    }

    // The page as the home scene adds it, on a fresh start with the stored
    // state; the recorders are emptied.
    void open() {
        // Dropping the game data makes the new page work from what the test has just written to
        // the store, such as a volume set before open().
        GameData::destroyInstance();
        // FunctionLibrary is not created anew here, so its vibration flag is copied from the store
        // by hand; a missing key counts as on.
        FunctionLibrary::getInstance()->setEnableShake(store()->getBoolForKey("EnableShake", true));
        SettingLayer* page = SettingLayer::create();
        // A failed ASSERT returns from open() alone; the calling test would go on without a new
        // page.
        ASSERT_NE(page, nullptr);
        page_.reset(page);
        scene_->addChild(page, 99, "mSettingLayer");
        step();
        forgetRecords();
    }

    engine::Node* row(const std::string& name) const { return findNode(page_.get(), name); }
    engine::ScrollView* list() const {
        return dynamic_cast<engine::ScrollView*>(page_->getChildByName("mScrollView"));
    }
    engine::Node* knob(const std::string& rowName) const { return findNode(row(rowName), "mSliderKnob"); }
    Switcher* switcher(const std::string& rowName) const {
        return dynamic_cast<Switcher*>(findNode(row(rowName), "mSwitcher"));
    }
    // The knob's share of its bar.
    float knobShare(const std::string& rowName) const {
        // The knob's x is measured within the bar, its parent: on a bar 260 wide, x = 208 gives
        // 208 / 260 = 0.8.
        engine::Node* k = knob(rowName);
        return k->getPositionX() / k->getParent()->getContentSize().width;
    }
    // True for exactly one click sound since the effects were last taken; none, two or another
    // sound give false. Asking also empties the record, so a second call in a row gives false.
    bool clicked() { return takeEffects() == std::vector<std::string>{"mp3/btn.mp3"}; }
    std::vector<engine::JavaCall> callsOf(const std::string& method) {
        std::vector<engine::JavaCall> out;
        // Takes all recorded calls, and those of other methods are dropped. Ask for one method per
        // batch of calls.
        for (const engine::JavaCall& call : java_->takeCalls()) {
            if (call.method == method) out.push_back(call);
        }
        return out;
    }
    int sceneChildren(const std::string& name) const {
        int n = 0;
        // Counts instead of using getChildByName(), which would hide a second dialog of the same
        // name. The comparison adds 1 or 0.
        for (engine::Node* child : scene_->getChildren()) n += child->getName() == name;
        return n;
    }
    // Whether the node's whole box lies inside the list's view.
    bool shown(const engine::Node* node) const {
        const engine::Rect view = list()->getViewRect();
        const engine::Size size = node->getContentSize();
        const engine::Vec2 low = node->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 high = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
        // Compares just the lower and upper edges, as the list scrolls up and down. The slack of
        // 0.01 absorbs rounding in the conversion to world space.
        return low.y >= view.getMinY() - 0.01f && high.y <= view.getMaxY() + 0.01f;
    }

    // A reference of the test's own beside the scene's: the page lives on after removeFromParent()
    // until open() replaces it or TearDown() drops it.
    engine::RefPtr<SettingLayer> page_;
};

TEST_F(SettingLayerTest, TheListStartsAtTheLatencyRowAndEndsWithTheVersion) {
    // Set before open(), so that the answer is ready whenever the page asks for it.
    java_->setAnswer(FunctionLibrary::kJavaClassName, "getCurVersionName",
                     engine::JavaValue::ofString("2.3.1"));
    open();
    const char* const rows[] = {"mCheckItem",    "mVibrationItem",   "mSongVoiceItem", "mSoundItem",
                                "mGunVoiceItem", "mSensitivityItem", "mLanguageItem",  "mRatingItem",
                                "mPrivacyItem",  "mUserItem",        "mVersionItem"};
    // Top to bottom, 117 apart, the latency row first and fully in view.
    for (size_t i = 0; i + 1 < std::size(rows); ++i) {
        ASSERT_NE(row(rows[i]), nullptr) << rows[i];
        EXPECT_FLOAT_EQ(row(rows[i])->getPositionY() - row(rows[i + 1])->getPositionY(), 117.0f) << rows[i];
    }
    // Together with the ten gaps of 117 this fixes the whole column: the version row lies at 1517
    // - 1170 = 347.
    EXPECT_FLOAT_EQ(row("mCheckItem")->getPositionY(), 1517.0f);
    EXPECT_TRUE(shown(row("mCheckItem")));
    const engine::Rect view = list()->getViewRect();
    // The point (0, height) is a corner on the row's upper edge, so the 6 points are the gap
    // between that edge and the top of the view.
    EXPECT_NEAR(
        row("mCheckItem")->convertToWorldSpace(engine::Vec2(0, row("mCheckItem")->getContentSize().height)).y,
        view.getMaxY() - 6.0f, 0.01f);
    EXPECT_FALSE(shown(row("mVersionItem")));

    // A long swipe up scrolls to the end: the title row with the version.
    touch(engine::TouchKind::BEGAN, engine::Vec2(360, 300));
    // 21 moves, the first at the starting point, then 800 points upwards in steps of 40. A frame
    // runs after each, so the list sees a movement spread over time.
    for (int y = 300; y <= 1100; y += 40) {
        touch(engine::TouchKind::MOVED, engine::Vec2(360, static_cast<float>(y)));
        step();
    }
    touch(engine::TouchKind::ENDED, engine::Vec2(360, 1100));
    // Gives the list time to come to rest if it still moves after the finger has lifted.
    stepSeconds(2.0);
    EXPECT_TRUE(shown(row("mVersionItem")));
    EXPECT_FALSE(shown(row("mCheckItem")));
    auto* version = dynamic_cast<engine::Label*>(findNode(row("mVersionItem"), "mVersionLabel"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getString(), "2.3.1");
}

TEST_F(SettingLayerTest, AVolumeKnobStopsAtTheEndsAndStoresTheValueWhenLifted) {
    const struct {
        const char* row;
        float dx;
        float stored;
    } cases[] = {
        {"mSongVoiceItem", -1000.0f, 0.0f},  // far past the left end: exactly 0
        {"mSongVoiceItem", 1000.0f, 1.0f},   // far past the right end: exactly 1
        {"mSongVoiceItem", -78.0f, 0.5f},    // 0.8 less 78 of 260
        {"mGunVoiceItem", 1000.0f, 1.0f},   {"mGunVoiceItem", -1000.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // The previous case has stored its own result, so both volumes are set back before each
        // page is built.
        store()->setFloatForKey("mBgmVolume", 0.8f);
        store()->setFloatForKey("mGunMusicVolume", 0.6f);
        open();
        const bool song = std::string(c.row) == "mSongVoiceItem";
        EXPECT_FLOAT_EQ(knobShare(c.row), song ? 0.8f : 0.6f) << c.row;
        // The moves are relative and add up: two halves of -78 take the knob 78 points to the left
        // in all.
        drag(centreOf(knob(c.row)), {c.dx / 2, c.dx / 2});
        EXPECT_FLOAT_EQ(knobShare(c.row), c.stored) << c.row << " " << c.dx;
        const char* key = song ? "mBgmVolume" : "mGunMusicVolume";
        // Compared exactly, so an end value that is off by mere rounding fails. The default -1
        // lies outside the range and exposes a key that was never stored.
        EXPECT_EQ(store()->getFloatForKey(key, -1.0f), c.stored) << c.row << " " << c.dx;
        // Applied at once: the music or the effects.
        bool applied = false;
        // One matching event is enough, because the drag may also apply values on its way to the
        // last one.
        for (const engine::AudioEvent& e : engine::AudioEngine::getInstance()->takeEvents()) {
            applied |= e.op == (song ? "musicVolume" : "effectsVolume") && e.value == c.stored;
        }
        EXPECT_TRUE(applied) << c.row << " " << c.dx;
        page_->removeFromParent();
    }
}

TEST_F(SettingLayerTest, TheKnobCanBeGrabbedTwentyPointsBesideItsPicture) {
    const struct {
        float left;  // of the picture's left edge
        bool grabs;
    } cases[] = {{15.0f, true}, {19.0f, true}, {25.0f, false}};
    for (const auto& c : cases) {
        store()->setFloatForKey("mBgmVolume", 0.5f);
        open();
        engine::Node* k = knob("mSongVoiceItem");
        // Starts the touch left of the knob: half its width reaches the picture's edge, and c.left
        // goes on from there.
        const engine::Vec2 at = centreOf(k) - engine::Vec2(k->getContentSize().width * 0.5f + c.left, 0.0f);
        // The knob moves by the finger's travel and does not jump to the finger: 26 of 260 points
        // add 0.1 to 0.5, whether the touch began 15 or 19 points beside the picture. At 25 the
        // touch misses and 0.5 stays.
        drag(at, {26.0f});
        EXPECT_FLOAT_EQ(knobShare("mSongVoiceItem"), c.grabs ? 0.6f : 0.5f) << c.left;
        EXPECT_EQ(store()->hasKey("mBgmVolume") && store()->getFloatForKey("mBgmVolume") == 0.6f, c.grabs);
        page_->removeFromParent();
    }
}

TEST_F(SettingLayerTest, TheSoundSwitchClicksOnlyWhenTurnedOn) {
    open();
    Switcher* sound = switcher("mSoundItem");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getStatus(), SWITCHER_ON);
    EXPECT_EQ(sound->inspectImage(), "setting/sz_bt_1_1.png");

    tap(centreOf(sound));
    EXPECT_EQ(sound->getStatus(), SWITCHER_OFF);
    EXPECT_EQ(sound->inspectImage(), "setting/sz_bt_1_2.png");
    // The default is the opposite of the expected value, so a key that was never stored fails the
    // check. The same holds for the check after the second tap.
    EXPECT_FALSE(store()->getBoolForKey("IsVoiceEnable", true));
    EXPECT_FALSE(data()->getIsVoiceEnable());
    // Taking the effects here also empties the record, so clicked() below judges the second tap
    // alone.
    EXPECT_TRUE(takeEffects().empty());

    tap(centreOf(sound));
    EXPECT_EQ(sound->getStatus(), SWITCHER_ON);
    EXPECT_TRUE(store()->getBoolForKey("IsVoiceEnable", false));
    EXPECT_TRUE(clicked());

    // Built again from the store: it shows the stored value.
    store()->setBoolForKey("IsVoiceEnable", false);
    page_->removeFromParent();
    open();
    // Looked up again, because the pointer in sound belongs to the page that open() has replaced.
    EXPECT_EQ(switcher("mSoundItem")->getStatus(), SWITCHER_OFF);
}

TEST_F(SettingLayerTest, TheVibrationSwitchStoresItsValue) {
    open();
    Switcher* shake = switcher("mVibrationItem");
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->getStatus(), SWITCHER_ON);
    tap(centreOf(shake));
    EXPECT_FALSE(store()->getBoolForKey(FunctionLibrary::kEnableShakeKey, true));
    EXPECT_FALSE(FunctionLibrary::getInstance()->getEnableShake());
    // Unlike the sound switch, this one clicks when it is turned off as well.
    EXPECT_TRUE(clicked());
    tap(centreOf(shake));
    EXPECT_TRUE(store()->getBoolForKey(FunctionLibrary::kEnableShakeKey, false));
}

TEST_F(SettingLayerTest, ASwitchLetGoOfOutsideStaysAsItWas) {
    const struct {
        const char* what;
        std::vector<float> moves;  // from the centre, to the right
    } cases[] = {
        {"released outside", {30.0f, 60.0f}},
        {"slid out and back in", {80.0f, -80.0f}},
    };
    // The moves add up from the centre: 30 and 60 end 90 points away, while 80 and -80 end on the
    // centre again. Even then the switch must not flip, since the finger had left it.
    for (const auto& c : cases) {
        open();
        Switcher* sound = switcher("mSoundItem");
        drag(centreOf(sound), c.moves);
        EXPECT_EQ(sound->getStatus(), SWITCHER_ON) << c.what;
        // The default is the expected value, so a key that was never written passes as unchanged
        // too.
        EXPECT_TRUE(store()->getBoolForKey("IsVoiceEnable", true)) << c.what;
        page_->removeFromParent();
    }
}

TEST_F(SettingLayerTest, EachDialogRowOpensItsDialogOnce) {
    const struct {
        const char* row;
        const char* dialog;
        // The row's handler, called directly for the second attempt, so that no tap has to get
        // past the dialog already open.
        void (SettingLayer::*again)(engine::Ref*);
        // Whether the second attempt still plays the click although it adds no dialog.
        bool clicksAgain;
    } cases[] = {
        {"mCheckItem", "mCheckLayer", &SettingLayer::onCheckClick, false},
        {"mSensitivityItem", "mSensitivityLayer", &SettingLayer::onSensitivityClick, false},
        {"mLanguageItem", "mLanguageLayer", &SettingLayer::onLanguageSetClick, true},
        {"mRatingItem", "mEvaluationDialog", &SettingLayer::onRatingClick, true},
    };
    for (const auto& c : cases) {
        open();
        tap(centreOf(row(c.row)));
        step();  // the row fires on the next frame
        ASSERT_EQ(sceneChildren(c.dialog), 1) << c.row;
        EXPECT_EQ(scene_->getChildByName(c.dialog)->getLocalZOrder(), 2001);
        // Looks at the first effect alone, so the dialog may play sounds of its own after the
        // click. Taking them also clears the record for the second attempt.
        EXPECT_EQ(takeEffects().front(), "mp3/btn.mp3") << c.row;
        ((*page_).*(c.again))(nullptr);
        EXPECT_EQ(sceneChildren(c.dialog), 1) << c.row;
        EXPECT_EQ(!takeEffects().empty(), c.clicksAgain) << c.row;
        // The dialog is a child of the scene, not of the page, so removing the page would leave it
        // behind for the next case.
        scene_->removeChildByName(c.dialog);
        page_->removeFromParent();
        step();
    }
}

TEST_F(SettingLayerTest, TheWebRowsOpenTheirPages) {
    AppSettings::getInstance()->setPrivacyPageUrl("https://example.test/RhymblastPolicy.html");
    AppSettings::getInstance()->setTermsPageUrl("https://example.test/TOS.html");
    open();
    tap(centreOf(row("mPrivacyItem")) + engine::Vec2(0.0f, 40.0f));  // its upper part is in view
    step();
    std::vector<engine::JavaCall> calls = callsOf("openWebUrl");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].className, FunctionLibrary::kJavaClassName);
    EXPECT_EQ(calls[0].args[0].s, "https://example.test/RhymblastPolicy.html");
    EXPECT_TRUE(clicked());

    // The terms row is still below the list's view: a tap there does nothing.
    EXPECT_FALSE(shown(row("mUserItem")));
    tap(centreOf(row("mUserItem")));
    step();
    EXPECT_TRUE(callsOf("openWebUrl").empty());

    // Offset 0 shows the bottom end of the content, where the last rows are.
    list()->setContentOffset(engine::Vec2(0.0f, 0.0f));
    tap(centreOf(row("mUserItem")));
    step();
    calls = callsOf("openWebUrl");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0].s, "https://example.test/TOS.html");
}

TEST_F(SettingLayerTest, LongTitlesStayInsideTheirRows) {
    for (int32_t language : {MultiLanguageManager::kRussian, MultiLanguageManager::kVietnamese,
                             MultiLanguageManager::kEnglish}) {
        // Chosen before open(), so the page is built with its texts in this language.
        MultiLanguageManager::getInstance()->setCurLanguageType(language);
        open();
        // Titles end before the control of their row (and inside the row).
        for (const char* name : {"mSongVoiceItem", "mGunVoiceItem", "mSoundItem", "mLanguageItem",
                                 "mPrivacyItem", "mUserItem", "mCheckItem"}) {
            engine::Node* item = row(name);
            engine::Node* title = nullptr;
            // Looks at the row's direct children; if several are labels, the last one counts as
            // the title.
            for (engine::Node* child : item->getChildren()) {
                if (dynamic_cast<engine::Label*>(child) != nullptr) title = child;
            }
            ASSERT_NE(title, nullptr) << name;
            // Takes the title's position as its left edge. The content size does not include the
            // scale, so a title shrunk to fit must have its width multiplied by it.
            const float right = title->getPositionX() + title->getContentSize().width * title->getScaleX();
            float limit = item->getContentSize().width;
            if (engine::Node* bar = item->getChildByName("mSliderBar")) {
                // The bar's position is taken as its right end, so its whole width comes off. The
                // switch and the arrow are placed by their centre, so half the width does.
                limit = bar->getPositionX() - bar->getContentSize().width;
            }
            if (engine::Node* s = item->getChildByName("mSwitcher")) {
                limit = s->getPositionX() - s->getContentSize().width * 0.5f;
            }
            if (engine::Node* arrow = item->getChildByName("mArrow")) {
                limit = arrow->getPositionX() - arrow->getContentSize().width * 0.5f;
            }
            EXPECT_LE(right, limit) << name << " in " << language;
        }
        page_->removeFromParent();
    }
    // The language manager is shared by the whole process, so later tests would otherwise start in
    // the last language set here.
    MultiLanguageManager::getInstance()->setCurLanguageType(MultiLanguageManager::kEnglish);
}

}  // namespace

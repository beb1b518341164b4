// The play lifecycle: the ready page, start, pause and resume with the music,
// quitting, the revive, the background cycle, the gun panel's rhythm, the
// special-gun songs and the analytics sent on the way.
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/menus/GunNodeDialog.h"
#include "PlayTestEnv.h"
#include "engine/scene/DrawOrder.h"

namespace playtest {
namespace {

class LifecycleTest : public PlayTest {};

engine::Node* findOnScene(const char* name) {
    return engine::Director::getInstance()->getRunningScene()->getChildByName(name);
}

TEST_F(LifecycleTest, ReadyPageHidesTheButtonsOnTheFirstGame) {
    for (bool first : {false, true}) {
        SCOPED_TRACE(first);
        data()->setFirstGame(first);
        writeChart(kSong, {{9000}});
        open();
        for (const char* name : {"mBackBtn", "songNameDi"})
            EXPECT_EQ(child(name)->isVisible(), !first) << name;
        engine::Node* buttons = child("mBtnNode");
        for (const char* name : {"mGunBtn", "mSkinBtn", "mSetBtn"}) {
            EXPECT_EQ(buttons->getChildByName(name)->isVisible(), !first) << name;
        }
        EXPECT_TRUE(child("mGuideBg")->isVisible());
        EXPECT_TRUE(layer_->isReadyPage);
        EXPECT_TRUE(layer_->isPaused);
        EXPECT_EQ(layer_->getFirstGame(), first);
        EXPECT_EQ(layer_->getFreeRevive(), first);
        EXPECT_EQ(layer_->getLives(), 3);
        EXPECT_EQ(child("mBg")->inspectImage(), "rhymblast2/wf1_bg_3_1.jpg");
        EXPECT_EQ(child("mCrosshair")->getPosition(), engine::Vec2(kCentreX, kLineY));
        EXPECT_EQ(layer_->hitLineY, kLineY);

        // The first tap starts the song and hides the ready page.
        tap();
        EXPECT_FALSE(layer_->isReadyPage);
        EXPECT_FALSE(layer_->isPaused);
        for (const char* name : {"mBackBtn", "mGuideBg", "mBtnNode", "songNameDi"}) {
            EXPECT_FALSE(child(name)->isVisible()) << name;
        }
        layer_->removeFromParent();
    }
}

// The free revive is offered once, on the first game.
TEST_F(LifecycleTest, FreeReviveOnlyOnce) {
    data()->setFirstGame(true);
    play({{1000}, {9000}});
    layer_->addGameReliveDialog(0.0f);
    engine::Node* dialog = child("mGameReliveDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), 1000);
    EXPECT_EQ(child("scoredProgressBar")->getLocalZOrder(), 1001);
    EXPECT_FALSE(layer_->getFreeRevive());
    step();
    EXPECT_NE(findNode(dialog, "topPNG"), nullptr);
    EXPECT_EQ(findNode(dialog, "videoBtn"), nullptr);  // the free button instead
}

// The music starts silently on the ready page and is sought to the song
// clock whenever play starts or resumes.
TEST_F(LifecycleTest, PauseAndResumeRealignTheMusic) {
    writeChart(kSong, {{9000}});
    audioEvents();
    open();
    std::vector<engine::AudioEvent> events = audioEvents();
    ASSERT_GE(events.size(), 2u);
    auto find = [](const std::vector<engine::AudioEvent>& list, const char* op) {
        return std::find_if(list.begin(), list.end(),
                            [op](const engine::AudioEvent& e) { return e.op == op; });
    };
    auto played = find(events, "playMusic");
    ASSERT_NE(played, events.end());
    EXPECT_EQ(played->file, "cv/88001.mp3");
    EXPECT_FALSE(played->loop);
    ASSERT_NE(find(events, "musicVolume"), events.end());
    EXPECT_EQ(find(events, "musicVolume")->value, 0.0);

    tap();
    events = audioEvents();
    ASSERT_NE(find(events, "seekMusic"), events.end());
    EXPECT_DOUBLE_EQ(find(events, "seekMusic")->value, 0.25);
    EXPECT_NEAR(find(events, "musicVolume")->value, data()->getBgmVolume(), 1e-6);

    step(30);
    engine::NotificationCenter::getInstance()->postNotification("StopGame");
    events = audioEvents();
    EXPECT_NE(find(events, "pauseMusic"), events.end());
    EXPECT_TRUE(layer_->isPaused);
    const double stoppedAt = layer_->mCurTime;
    EXPECT_NEAR(stoppedAt, 0.75, 1e-6);
    step(30);
    EXPECT_EQ(layer_->mCurTime, stoppedAt);

    tap();
    events = audioEvents();
    EXPECT_FALSE(layer_->isPaused);
    EXPECT_NE(find(events, "resumeMusic"), events.end());
    ASSERT_NE(find(events, "seekMusic"), events.end());
    EXPECT_DOUBLE_EQ(find(events, "seekMusic")->value, stoppedAt);
    EXPECT_NEAR(find(events, "musicVolume")->value, data()->getBgmVolume(), 1e-6);
    step(6);
    EXPECT_NEAR(layer_->mCurTime, stoppedAt + 0.1, 1e-6);
}

// The pause panel lives on the scene: once the layer has left the stage its
// buttons only close it (a quit no longer ends or hands over anything).
TEST_F(LifecycleTest, PausePanelOutlivingTheLayerOnlyCloses) {
    writeChart(kSong, {{9000}});
    for (const char* button : {"game/zt_bt_1.png", "mQuitBtn"}) {
        SCOPED_TRACE(button);
        handOvers_ = 0;
        open();
        tapNode(child("mBackBtn"));
        step(16);
        ASSERT_NE(findOnScene("mBgLayer"), nullptr);
        engine::RefPtr<HomeLayer> gone(layer_);
        layer_->removeFromParent();
        tapNode(findOnScene("mBgLayer")->getChildByName(button));
        step(90);
        EXPECT_EQ(findOnScene("mBgLayer"), nullptr);
        EXPECT_FALSE(gone->isGameEnded);
        EXPECT_EQ(handOvers_, 0);
    }
}

// The back button opens the pause panel; continue closes it and the next tap
// plays on; quit from the ready page hands over with all results 0.
TEST_F(LifecycleTest, PausePanelContinueAndQuit) {
    writeChart(kSong, {{9000}});
    open();
    tapNode(child("mBackBtn"));
    step();
    ASSERT_NE(findOnScene("mBgLayer"), nullptr);
    EXPECT_FALSE(child("mBackBtn")->isVisible());
    // The panel's title takes the song banner's place.
    EXPECT_FALSE(child("songNameDi")->isVisible());
    step(15);  // the panel's pop-in
    tapNode(findOnScene("mBgLayer")->getChildByName("game/zt_bt_1.png"));
    step();
    EXPECT_EQ(findOnScene("mBgLayer"), nullptr);
    EXPECT_TRUE(child("mBackBtn")->isVisible());
    EXPECT_TRUE(child("songNameDi")->isVisible());
    EXPECT_TRUE(layer_->isReadyPage);

    tapNode(child("mBackBtn"));
    step(16);
    engine::NotificationCenter::getInstance()->postNotification("StopGame");  // nothing more
    ASSERT_NE(findOnScene("mBgLayer"), nullptr);
    EXPECT_TRUE(layer_->isReadyPage);
    tapNode(findOnScene("mBgLayer")->getChildByName("mQuitBtn"));
    step();
    EXPECT_EQ(findOnScene("mBgLayer"), nullptr);
    EXPECT_TRUE(layer_->isGameEnded);
    step(30);
    EXPECT_EQ(handOvers_, 1);
    EXPECT_FALSE(layer_->isVisible());
    EXPECT_EQ(layer_->getPosition(), engine::Vec2(7200.0f, 1280.0f));
    EXPECT_EQ(layer_->getResults(), (std::array<int, 8>{0, 1, 0, 0, 0, 0, 0, 0}));
    // A finished layer lets touches through.
    tap();
    EXPECT_TRUE(layer_->isReadyPage);
}

// Going to the background on the ready page does not start the song.
TEST_F(LifecycleTest, StopGameOnTheReadyPageKeepsIt) {
    writeChart(kSong, {{9000}});
    open();
    audioEvents();
    engine::NotificationCenter::getInstance()->postNotification("StopGame");
    step(10);
    EXPECT_TRUE(layer_->isReadyPage);
    EXPECT_TRUE(layer_->isPaused);
    EXPECT_EQ(layer_->mCurTime, 0.25);
    EXPECT_TRUE(layer_->liveBlocks.empty());
    tap();
    EXPECT_FALSE(layer_->isReadyPage);
    EXPECT_EQ(layer_->liveBlocks.size(), 1u);
}

// The revive gives one heart, clears the blocks past the line, lines up the
// ones on screen with the crosshair and keeps the score; declining ends.
TEST_F(LifecycleTest, ReviveLinesUpTheBlocksAndDeclineEnds) {
    play({{600}, {1000}, {1400, 100.0f}, {2000, 400.0f}, {5000}});
    for (int frame = 0; frame < 60 && layer_->getPerfectPlusCount() == 0; ++frame) step();
    ASSERT_EQ(layer_->getScore(), 10);
    layer_->setLife(-2);
    crosshair()->setPositionX(500.0f);
    for (int frame = 0; frame < 120 && !layer_->isGameEnded; ++frame) step();
    ASSERT_EQ(layer_->getLives(), 0);
    step(60);
    ASSERT_NE(child("mGameReliveDialog"), nullptr);
    ASSERT_EQ(layer_->liveBlocks.size(), 4u);
    BlockSprite* onScreen = layer_->liveBlocks[1];
    BlockSprite* aboveScreen = layer_->liveBlocks[2];
    ASSERT_LT(onScreen->getPositionY(), 1280.0f);
    ASSERT_GT(aboveScreen->getPositionY(), 1280.0f);
    const float aboveX = aboveScreen->getPositionX();
    const std::array<int, 8> before = layer_->getResults();

    child("mGameReliveDialog")->removeFromParent();
    layer_->onReliveConfirmed(nullptr);
    EXPECT_FALSE(layer_->isGameEnded);
    EXPECT_TRUE(layer_->isPaused);
    EXPECT_EQ(layer_->getLives(), 1);
    EXPECT_TRUE(child("Life0")->isVisible());
    EXPECT_TRUE(child("Life2")->isVisible());  // empty, as before
    EXPECT_EQ(layer_->liveBlocks.size(), 3u);
    EXPECT_EQ(onScreen->getPositionX(), 500.0f);
    EXPECT_EQ(aboveScreen->getPositionX(), aboveX);
    std::array<int, 8> expected = before;
    expected[0] += 1;  // the missed block counts as done: 2 of 5 rows earn a star
    expected[2] = 1;   // score and grades stay
    EXPECT_EQ(layer_->getResults(), expected);

    // Play on; out of hearts again at the last block, and this time the
    // revive is declined.
    tap();
    for (int frame = 0; frame < 400 && !layer_->isGameEnded; ++frame) step();
    ASSERT_TRUE(layer_->isGameEnded);
    EXPECT_EQ(layer_->getLives(), 0);
    EXPECT_EQ(layer_->getPerfectPlusCount(), 3);
    step(60);
    ASSERT_NE(child("mGameReliveDialog"), nullptr);
    EXPECT_EQ(handOvers_, 0);
    layer_->onReliveCanceled(nullptr);
    step(30);
    EXPECT_EQ(handOvers_, 1);
}

// The revive dialog's title and heart stand clear of what the play screen
// raises over it (the song's bar and stars) and of its score; the empty
// hearts are hidden while it is up.
TEST_F(LifecycleTest, TheReviveTitleClearsThePlayScreensTop) {
    play({{600}, {1000}, {5000}});
    for (int frame = 0; frame < 60 && layer_->getPerfectPlusCount() == 0; ++frame) step();
    ASSERT_EQ(layer_->getPerfectPlusCount(), 1);  // a score to show
    layer_->setLife(-2);
    crosshair()->setPositionX(700.0f);  // the next block goes by
    for (int frame = 0; frame < 240 && child("mGameReliveDialog") == nullptr; ++frame) step();
    engine::Node* dialog = child("mGameReliveDialog");
    ASSERT_NE(dialog, nullptr);
    const auto box = [](const engine::Node* n) {
        const engine::Size size = n->getContentSize();
        return n->getNodeToWorldTransform().applyToRect(engine::Rect(0, 0, size.width, size.height));
    };
    const engine::Rect win(0, 0, 720, 1280);
    for (const char* part : {"mTitle", "mTitleHeart"}) {
        SCOPED_TRACE(part);
        engine::Node* node = findNode(dialog, part);
        ASSERT_NE(node, nullptr);
        const engine::Rect r = box(node);
        EXPECT_TRUE(win.containsPoint(r.origin) && win.containsPoint(engine::Vec2(r.getMaxX(), r.getMaxY())));
        for (const char* other : {"scoredProgressBar", "scoredLable"}) {
            engine::Node* below = findNode(layer_, other);
            ASSERT_NE(below, nullptr) << other;
            EXPECT_FALSE(r.intersectsRect(box(below))) << other;
        }
    }
    for (engine::Node* below : layer_->getChildren()) {
        if (below->getName().rfind("Life", 0) == 0) {
            EXPECT_FALSE(below->isVisible()) << below->getName();
        }
    }
}

// Background cues: 0 shows the next picture of the cycle, 1 the dark screen,
// any other value the current picture again; -1 changes nothing. Each cue
// counts as done.
TEST_F(LifecycleTest, BackgroundCuesCycleThePictures) {
    struct Cue {
        float value;
        const char* picture;
        int indexAfter;
    };
    // Song 88001: background group 3, three pictures; the ready page showed
    // picture 1 and moved the index to 2.
    const Cue cues[] = {{0, "rhymblast2/wf1_bg_3_2.jpg", 3},
                        {0, "rhymblast2/wf1_bg_3_3.jpg", 1},
                        {1, "mask9.png", 1},
                        {3, "rhymblast2/wf1_bg_3_1.jpg", 1},
                        {-1, "rhymblast2/wf1_bg_3_1.jpg", 1}};
    std::vector<Row> rows;
    int ms = 1000;
    for (const Cue& c : cues) {
        Row row{ms};
        row.type = 5.0f;
        row.other = c.value;
        rows.push_back(row);
        ms += 1500;
    }
    rows.push_back(Row{ms + 3000});
    play(rows);
    EXPECT_EQ(layer_->getBgIndex(), 2);
    int processed = 0;
    for (const Cue& c : cues) {
        SCOPED_TRACE(c.value);
        engine::Node* oldBg = child("mBg");
        for (int frame = 0; frame < 200 && layer_->getProcessedCount() == processed; ++frame) step();
        ASSERT_EQ(layer_->getProcessedCount(), ++processed);
        EXPECT_EQ(child("mBg")->inspectImage(), c.picture);
        // Every background is drawn behind the gun stand, as the first one.
        std::vector<engine::Node*> order;
        engine::DrawOrder::collect(scene_, &order, false);
        const auto at = [&order](engine::Node* n) { return std::find(order.begin(), order.end(), n); };
        EXPECT_LT(at(child("mBg")), at(child("mGunDi")));
        EXPECT_EQ(child("mBg") != oldBg, c.value != -1);
        EXPECT_EQ(layer_->getBgIndex(), c.indexAfter);
    }
}

// The gun panel comes up by itself on every third ready page (or on the
// first one while the show-gun flag is set), and opening it starts the
// count again.
TEST_F(LifecycleTest, GunPanelOpensOnEveryThirdReadyPage) {
    writeChart(kSong, {{9000}});
    struct Page {
        bool showGunFlag;
        bool panel;
    };
    const Page pages[] = {{true, true},   {false, false}, {false, false}, {false, true},
                          {false, false}, {false, false}, {false, true}};
    for (size_t i = 0; i < std::size(pages); ++i) {
        SCOPED_TRACE(i);
        data()->setShowGunLayer(pages[i].showGunFlag);
        open();
        EXPECT_EQ(child("mGunNodeDi"), nullptr);
        step(3);  // 0.05 s
        engine::Node* panel = child("mGunNodeDi");
        EXPECT_EQ(panel != nullptr, pages[i].panel);
        if (panel != nullptr) {
            EXPECT_NE(panel->getChildByName("mGunNode"), nullptr);
            EXPECT_EQ(data()->getCurGameNum(), 0);
            EXPECT_FALSE(child("mGuideBg")->isVisible());
        }
        EXPECT_FALSE(data()->getShowGunLayer());
        layer_->removeFromParent();
    }
}

// The gun button opens the panel (and restarts the count); a gun chosen in
// the panel shows on the ready page; closing it shows the equipped gun again.
TEST_F(LifecycleTest, GunPanelShowsTheChosenGun) {
    writeChart(kSong, {{9000}});
    open();
    data()->setCurGameNum(2);
    analytics();
    tapNode(child("mBtnNode")->getChildByName("mGunBtn"));
    step();
    engine::Node* panel = child("mGunNodeDi");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(data()->getCurGameNum(), 0);
    EXPECT_EQ(child("mBtnNode")->getChildByName("mSelected")->getOpacity(), 255);
    std::vector<std::string> events = analytics();
    EXPECT_NE(std::find(events.begin(), events.end(), "trackEvent|enter_readypage_gun"), events.end());

    auto* picker = dynamic_cast<GunNodeDialog*>(panel->getChildByName("mGunNode"));
    ASSERT_NE(picker, nullptr);
    EXPECT_FLOAT_EQ(picker->getCurGunHeight(), -1.2f * 1280.0f);
    picker->setCurGunBtn(11);
    EXPECT_EQ(layer_->getShownGunId(), 11);
    EXPECT_EQ(layer_->getGunSoundFolder(), "cv/gun-uzi/");
    EXPECT_EQ(data()->getCurGun(), 13);
    step(10);
    tapNode(panel->getChildByName("mCloseBtn"));
    step();
    EXPECT_EQ(child("mGunNodeDi"), nullptr);
    EXPECT_EQ(layer_->getShownGunId(), 13);
    EXPECT_EQ(layer_->getGunSoundFolder(), "cv/gun-pistol/");
    EXPECT_TRUE(child("mGuideBg")->isVisible());
    EXPECT_EQ(child("mBtnNode")->getChildByName("mSelected")->getOpacity(), 0);
}

// The gun and skin buttons open their panels (one at a time) and say so.
TEST_F(LifecycleTest, ReadyPageButtonsOpenTheirPanels) {
    struct Case {
        const char* button;
        const char* panel;
        const char* picker;
        const char* event;
    };
    const Case cases[] = {{"mGunBtn", "mGunNodeDi", "mGunNode", "trackEvent|enter_readypage_gun"},
                          {"mSkinBtn", "mSkinNodeDi", "mSkinNode", "trackEvent|enter_readypage_skin"}};
    writeChart(kSong, {{9000}});
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        analytics();
        audioEvents();
        tapNode(child("mBtnNode")->getChildByName(c.button));
        step();
        ASSERT_NE(child(c.panel), nullptr);
        EXPECT_NE(child(c.panel)->getChildByName(c.picker), nullptr);
        EXPECT_EQ(analytics(), std::vector<std::string>{c.event});
        EXPECT_EQ(effectsPlayed(audioEvents()), std::vector<std::string>{"mp3/btn.mp3"});
        EXPECT_EQ(child("mBtnNode")->getChildByName("mSelected")->getPosition(),
                  child("mBtnNode")->getChildByName(c.button)->getPosition());
    }
    EXPECT_EQ(child("mGunNodeDi"), nullptr);  // opening the skin panel closed the gun panel
}

// The analytics of a run's start, with their exact keys and values.
TEST_F(LifecycleTest, StartSendsTheRunEvents) {
    struct Case {
        int startsBefore;
        bool replay;
        bool rec;
        const char* rookie;  // or null
    };
    const Case cases[] = {{0, false, false, "rookie_taptoplay"},
                          {1, true, false, "rookie_secondplay"},
                          {2, false, true, "rookie_thirdplay"},
                          {3, true, true, nullptr}};
    writeChart(kSong, {{9000}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startsBefore);
        data()->setUserStartGameNum(c.startsBefore);
        data()->setIsReplay(c.replay);
        data()->setIsRecplay(c.rec);
        analytics();
        open();
        EXPECT_EQ(analytics(),
                  std::vector<std::string>{"trackEvent2|enter_ingame|SONG_NAME|Starlight Drive"});
        EXPECT_FALSE(data()->getIsReplay());
        EXPECT_EQ(data()->getIsReplayStart(), c.replay);
        EXPECT_FALSE(data()->getIsRecplay());
        tap();
        std::vector<std::string> expected = {"setUserProperty|song|88001"};
        if (c.rookie)
            expected.push_back(std::string("trackEvent2|") + c.rookie + "|SONG_NAME|Starlight Drive");
        expected.push_back(std::string("trackEvent3|click_ingame_taptoplay|SONG_NAME;is_replay;is_rec|") +
                           "Starlight Drive;" + (c.replay ? "true" : "false") + ";" +
                           (c.rec ? "true" : "false"));
        expected.push_back("setUserProperty|play_total|" + std::to_string(c.startsBefore + 1));
        EXPECT_EQ(analytics(), expected);
        layer_->removeFromParent();
    }
}

// A song missing from the catalog plays with the defaults: BPM 125, one
// heart, chart "0".
TEST_F(LifecycleTest, UnknownSongPlaysWithDefaults) {
    writeChart(0, {{3000}});
    open(4242);
    EXPECT_EQ(layer_->getLives(), 1);
    EXPECT_EQ(layer_->songBpm, 125.0f);
    EXPECT_EQ(layer_->getSongId(), 20000);
    EXPECT_EQ(layer_->getChartLength(), 1);
    EXPECT_EQ(child("songNameDi"), nullptr);
}

// In test group 2 a special-gun song equips gun 16 and hides the gun button;
// a normal song replaces gun 16 with gun 13. Other groups keep the gun.
class SpecialGunTest : public PlayTest, public ::testing::WithParamInterface<int> {
protected:
    void prepareStore() override { store()->setIntegerForKey("mChickenNum", GetParam()); }
};

TEST_P(SpecialGunTest, SpecialGunSongsSwapTheGun) {
    const int group = GetParam();
    struct Case {
        int song;
        int gunBefore;
        int gunAfter;
        bool gunButton;
    };
    const Case group2[] = {
        {kSong, 13, 16, false}, {kTutorialSong, 16, 13, true}, {kTutorialSong, 11, 11, true}};
    const Case group1[] = {{kSong, 13, 13, true}, {kTutorialSong, 16, 16, true}};
    const Case* begin = group == 2 ? group2 : group1;
    const Case* end = group == 2 ? std::end(group2) : std::end(group1);
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->song);
        data()->setCurGun(c->gunBefore);
        writeChart(c->song, {{9000}});
        open(c->song);
        EXPECT_EQ(data()->getCurGun(), c->gunAfter);
        EXPECT_EQ(layer_->getIsSpecialGunSong(), group == 2 && !c->gunButton);
        EXPECT_EQ(child("mBtnNode")->getChildByName("mGunBtn")->isVisible(), c->gunButton);
        EXPECT_EQ(layer_->getShownGunId(), c->gunAfter);
        layer_->removeFromParent();
    }
}

INSTANTIATE_TEST_SUITE_P(TestGroups, SpecialGunTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace playtest

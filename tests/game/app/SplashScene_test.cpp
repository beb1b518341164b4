/*
 * Drives the splash scene from launch to the home scene, one frame at a time. Tests go through
 * start(), which launches the app and runs one frame, then advance with step() and post check list
 * statuses, reading results from the director, the stored keys and the recorded Java calls, audio
 * events and log lines. Frame counts matter: the bar gains 2 points per update and start() itself
 * adds none, so n further frames mean n updates. Tests that launch in a loop reset the director
 * and drop the singletons first, since state would otherwise carry over.
 */
#include "Classes/app/SplashScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "AppTestEnv.h"
#include "Classes/app/HomeScene.h"
#include "Classes/gui/ozkUIProgressBar.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Label.h"

namespace {

using apptest::AppTest;
using apptest::at;

// Class names in the slashed form that JNI uses; callsOf() takes one together with a method name
// to pick out recorded calls.
const char kFunctions[] = "cn/kelpmoor/toolkit/FunctionLibrary";
const char kAnalytics[] = "cn/kelpmoor/toolkit/FirebaseAnalyticsLibrary";

class SplashSceneTest : public AppTest {
protected:
    // Launches on the host's default screen and runs the frame in which the
    // loading scene enters (its per-frame update first runs in the next one).
    SplashScene* start() {
        useScreen(360, 720);
        EXPECT_TRUE(launch());
        step();
        // The cast gives null when another scene is running, so callers assert on the result
        // before they use it.
        return dynamic_cast<SplashScene*>(director()->getRunningScene());
    }

    // The marker text makes a missing label show up as a failed comparison instead of a null
    // access.
    std::string loadingText() const {
        auto* label = dynamic_cast<engine::Label*>(
            director()->getRunningScene()->getChildByName(SplashScene::kLoadingLabelName));
        return label != nullptr ? label->getString() : std::string("<no label>");
    }

    // A first start hands over to the home scene on the play layer.
    static bool homeIsRunning() {
        // With no running scene the cast yields null and the && stops before the child lookup, so
        // the answer is false.
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        return dynamic_cast<HomeScene*>(scene) != nullptr &&
               scene->getChildByName(HomeScene::kHomeLayerName) != nullptr;
    }
};

// The delay is in seconds and runs to 12:01 or 19:01. The second row is the boundary: at exactly
// 19:00:00 the evening no longer qualifies although 19:01 is still ahead, so the delay is 17 hours
// to noon plus 60 seconds, 61260 in all.
TEST_F(SplashSceneTest, DailyReminderTargetsTheNextNoonOrEvening) {
    struct Row {
        const char* clock;
        int delay;
    };
    const Row rows[] = {
        {"2026-12-22T18:59:30", 90},              // 19:01 today
        {"2026-12-22T19:00:00", 17 * 3600 + 60},  // 12:01 tomorrow
        {"2026-12-22T11:00:00", 3660},            // 12:01 today
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.clock);
        // Order matters: the old singletons go first, then the clock is fixed, then the recorded
        // calls are drained. The one call found below therefore belongs to this row's launch and
        // was worked out from this row's time.
        director()->reset();
        dropSingletons();
        engine::Clock::setFixedStart(at(row.clock));
        java_->takeCalls();
        ASSERT_NE(start(), nullptr);
        const std::vector<engine::JavaCall> calls = callsOf(kFunctions, "addNoticfy");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].signature, "(I)V");
        ASSERT_EQ(calls[0].args.size(), 1u);
        EXPECT_EQ(calls[0].args[0].i, row.delay);
    }
}

TEST_F(SplashSceneTest, FirstLoadingIsSentOnTheFirstStartOnly) {
    ASSERT_NE(start(), nullptr);
    std::vector<engine::JavaCall> events = callsOf(kAnalytics, "trackEvent");
    // Asserting the count first also guarantees that events[0] exists.
    ASSERT_EQ(std::count_if(events.begin(), events.end(),
                            [](const engine::JavaCall& c) { return c.args.at(0).s == "first_loading"; }),
              1);
    EXPECT_EQ(events[0].signature, "(Ljava/lang/String;)V");
    // The fallback passed here is true, so a false result proves that the key was written during
    // the start.
    EXPECT_FALSE(store()->getBoolForKey("mNewUser", true));
    step(10);
    // callsOf() hands over the calls it returns. The event seen above does not come back here, so
    // an empty list means that ten more frames sent nothing new.
    events = callsOf(kAnalytics, "trackEvent");
    EXPECT_TRUE(events.empty());

    // A second start on the same store.
    ASSERT_TRUE(relaunch());
    step(10);
    for (const engine::JavaCall& call : callsOf(kAnalytics, "trackEvent")) {
        EXPECT_NE(call.args.at(0).s, "first_loading");
    }
}

TEST_F(SplashSceneTest, HandsOverOnceAfterAFinalCheckListStatus) {
    // Each pair is a working status followed by a final one: 1 and 2 leave the check open, while
    // 0, 3 and -1 settle it.
    const std::vector<std::vector<int>> sequences = {{1, 0}, {2, 3}, {2, -1}};
    for (const std::vector<int>& statuses : sequences) {
        SCOPED_TRACE(testing::Message() << statuses[0] << " then " << statuses[1]);
        director()->reset();
        dropSingletons();
        // The reference keeps the splash scene alive after the director has moved on, because the
        // test calls it again at the end.
        engine::RefPtr<SplashScene> splash(start());
        ASSERT_TRUE(splash);
        GameData* data = GameData::getInstance();
        ASSERT_EQ(data->getSongCount(), 0);

        postStatus(statuses[0]);
        EXPECT_FALSE(splash->getIsCheckListAnswered());
        EXPECT_EQ(data->getSongCount(), 0);
        postStatus(statuses[1]);
        EXPECT_TRUE(splash->getIsCheckListAnswered());
        ASSERT_GT(data->getSongCount(), 0);

        // Another final status does not load the catalog again.
        SongModel* first = data->getSongList()[0].get();
        // The changed name is a marker: a reload would bring back the name from the song list.
        first->setSongName("kept");
        postStatus(0);
        postStatus(3);
        ASSERT_GT(data->getSongCount(), 0);
        EXPECT_EQ(data->getSongList()[0]->getSongName(), "kept");

        // 50 updates fill the bar, the next one hands over, and the frame after
        // that runs the home scene.
        step(50);
        EXPECT_EQ(director()->getRunningScene(), splash.get());
        step(2);
        ASSERT_TRUE(homeIsRunning());
        engine::Scene* home = director()->getRunningScene();

        // Nothing makes it hand over again.
        splash->updateProgress(apptest::kDt);
        splash->startGame();
        step(30);
        EXPECT_EQ(director()->getRunningScene(), home);
    }
}

TEST_F(SplashSceneTest, WaitsForBothAFullBarAndAFinalStatus) {
    engine::RefPtr<SplashScene> splash(start());
    ASSERT_TRUE(splash);

    // A full bar alone is not enough, nor are the working statuses, a null
    // object or another kind of object.
    step(120);
    postStatus(1);
    postStatus(2);
    engine::NotificationCenter::getInstance()->postNotification("HotUpdate_CheckList");
    engine::NotificationCenter::getInstance()->postNotification("HotUpdate_CheckList",
                                                                engine::Node::create());
    step(30);
    EXPECT_EQ(director()->getRunningScene(), splash.get());
    EXPECT_EQ(loadingText(), "Loading...100%");
    EXPECT_EQ(GameData::getInstance()->getSongCount(), 0);

    // The bar has been full for a long time, so the status is the last condition missing: the next
    // update hands over and the frame after it runs the home scene.
    postStatus(0);
    step(2);
    EXPECT_TRUE(homeIsRunning());
}

TEST_F(SplashSceneTest, LoadingLabelFollowsTheBarTwoPercentAFrame) {
    SplashScene* splash = start();
    ASSERT_NE(splash, nullptr);
    ozkUIProgressBar* bar = splash->getProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(loadingText(), "Loading...0%");
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0.0f);

    // The bar starts at 0, so frame n must show 2n: 2% after the first update, 100% after the
    // fiftieth. The ASSERTs stop at the first wrong frame instead of reporting every later one.
    for (int frame = 1; frame <= 50; ++frame) {
        step();
        char expected[32];
        std::snprintf(expected, sizeof(expected), "Loading...%d%%", 2 * frame);
        ASSERT_EQ(loadingText(), expected) << "frame " << frame;
        ASSERT_FLOAT_EQ(bar->getPercentage(), 2.0f * frame);
    }
    // Twenty updates past the end: without a cap the bar would read 140%.
    step(20);
    EXPECT_EQ(loadingText(), "Loading...100%");
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100.0f);

    // The label sits under the bar, anchored at its top centre.
    engine::Node* label = splash->getChildByName(SplashScene::kLoadingLabelName);
    const engine::Size win = director()->getWinSize();
    EXPECT_FLOAT_EQ(label->getPositionX(), win.width / 2);
    // The label's top edge lies 10 points under the bar's lower edge, taking the bar as centred at
    // 0.4 of the window height.
    EXPECT_FLOAT_EQ(label->getPositionY(), win.height * 0.4f - bar->getContentSize().height / 2 - 10);
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE_TOP);
}

TEST_F(SplashSceneTest, AMissingLabelOnlySkipsTheText) {
    SplashScene* splash = start();
    ASSERT_NE(splash, nullptr);
    step(5);
    // Removed at 10%. The 45 updates that follow complete the 50 needed for a full bar, so
    // progress must not depend on the label.
    splash->removeChildByName(SplashScene::kLoadingLabelName);
    step(45);
    EXPECT_FLOAT_EQ(splash->getProgressBar()->getPercentage(), 100.0f);
    postStatus(0);
    step(2);
    EXPECT_TRUE(homeIsRunning());
}

TEST_F(SplashSceneTest, BackAndMenuKeysDoNothingWhileLoading) {
    engine::RefPtr<SplashScene> splash(start());
    ASSERT_TRUE(splash);
    step(10);
    engine::EventDispatcher* keys = director()->getEventDispatcher();
    for (engine::KeyCode key : {engine::KeyCode::BACK, engine::KeyCode::MENU}) {
        keys->dispatchKey(key, true);
        keys->dispatchKey(key, false);
    }
    step();
    EXPECT_FALSE(director()->isEnded());
    EXPECT_EQ(director()->getRunningScene(), splash.get());
    // Ten updates before the keys and one after them make 11 * 2 = 22, so the keys neither paused
    // nor sped up the loading.
    EXPECT_FLOAT_EQ(splash->getLoadingProgress(), 22.0f);
}

TEST_F(SplashSceneTest, FirstFrameFetchesTheConfigurationAndPreloadsSounds) {
    ASSERT_NE(start(), nullptr);
    // Both records are emptied so that the sounds and log lines read below come from the first
    // update and not from the launch or the entering frame.
    engine::AudioEngine::getInstance()->takeEvents();
    log_.clear();
    step();
    std::vector<std::string> effects;
    std::vector<std::string> music;
    for (const engine::AudioEvent& e : engine::AudioEngine::getInstance()->takeEvents()) {
        if (e.op == "preloadEffect") effects.push_back(e.file);
        if (e.op == "preloadMusic") music.push_back(e.file);
    }
    std::vector<std::string> expectedEffects;
    // Two files per gun, for example cv/gun-ak/c1.mp3 and then cv/gun-ak/d1.mp3. The vectors are
    // compared element by element, so a changed order fails as well as a missing file.
    for (const char* gun : {"ak", "m4", "pistol", "scar", "sniper1", "sweet", "uzi"}) {
        for (const char* shot : {"c1", "d1"}) {
            expectedEffects.push_back(std::string("cv/gun-") + gun + "/" + shot + ".mp3");
        }
    }
    EXPECT_EQ(effects, expectedEffects);
    EXPECT_EQ(music,
              (std::vector<std::string>{"cv/88001.mp3", "cv/88902.mp3", "cv/88316.mp3", "cv/88916.mp3"}));
    const std::vector<std::string> lines = log_.lines();
    const auto requested = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        // rfind with position 0 can match only at the very start of the line, so it acts as a
        // starts-with test.
        return line.rfind("AdData--------0: ", 0) == 0 &&
               line.find("/Rhymblast2_ServerConfig.json") != std::string::npos;
    });
    EXPECT_NE(requested, lines.end());

    // Only once.
    step(5);
    for (const engine::AudioEvent& e : engine::AudioEngine::getInstance()->takeEvents()) {
        EXPECT_NE(e.op, "preloadEffect");
    }
}

TEST_F(SplashSceneTest, CheckListFolderIsVietnameseOrEnglish) {
    struct Row {
        const char* device;
        const char* folder;
    };
    // French and Japanese stand for device languages without a folder of their own, which fall
    // back to English.
    const Row rows[] = {{"vi", "vietnamese"}, {"en", "english"}, {"fr", "english"}, {"ja", "english"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.device);
        director()->reset();
        dropSingletons();
        // Set after the singletons are dropped and before the launch, so that this start works
        // with this row's language.
        engine::Device::setLanguageCode(row.device);
        ASSERT_NE(start(), nullptr);
        EXPECT_EQ(UpdateCheckManager::getInstance()->getLanguageString(), row.folder);
    }
}

TEST_F(SplashSceneTest, SongCatalogPrefersTheListTheCheckListDownloaded) {
    store()->setIntegerForKey("mChickenNum", 1);  // the test group with the regular song list
    ASSERT_NE(start(), nullptr);
    // A downloaded list in the check list's folder with one song.
    const std::string packaged = files()->getStringFromFile("data/song_list.csv");
    // Finds the end of the second line. The cut below keeps that newline, which leaves the column
    // header and one song in the real column layout.
    const size_t header = packaged.find('\n');
    const size_t firstRow = packaged.find('\n', header + 1);
    ASSERT_NE(firstRow, std::string::npos);
    ASSERT_TRUE(files()->writeStringToFile(packaged.substr(0, firstRow + 1),
                                           scratch_.file("song/english/song_list.csv")));
    // The catalog is loaded when a final status arrives, so the file has to be in place before
    // this call.
    postStatus(3);
    EXPECT_EQ(GameData::getInstance()->getSongCount(), 1);
}

}  // namespace

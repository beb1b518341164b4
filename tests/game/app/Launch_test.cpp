/*
 * Launches the application through its factory on screens of several sizes and checks what the
 * launch sets up: design size and scales, surface format, picture decoding, first scene, and the
 * hooks for going to the background and back. The screen and the simulated Java values must be in
 * place before the launch, and a frame must pass before the loading scene runs. The director and
 * other singletons outlive a launch, so tests with several rows reset them or relaunch for each
 * row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AppTestEnv.h"
#include "Classes/app/SplashScene.h"
#include "engine/java/JavaValue.h"
#include "engine/runtime/SurfaceFormat.h"
#include "engine/scene/Sprite.h"

namespace {

using apptest::AppTest;

class LaunchTest : public AppTest {};

TEST_F(LaunchTest, DesignResolutionFollowsTheScreenAspect) {
    struct Row {
        float frameW, frameH;
        float designW, designH;
        float bgScale, wScale, hScale, designScale;
    };
    // The base size is 720 x 1280 and only one side grows to match the frame's aspect. For 1080 x
    // 2340 the height is 720 * 2340 / 1080 = 1560 and its scale 1560 / 1280 = 1.21875. For 1536 x
    // 2048 the width is 1280 * 1536 / 2048 = 960, so the W scale is 960 / 720 = 4/3 and the H
    // scale 720 / 960 = 0.75.
    const Row rows[] = {
        // Exactly 9:16: the art's own size, nothing stretched.
        {1080, 1920, 720, 1280, 1.0f, 1.0f, 1.0f, 1.0f},
        // Taller: the height stretches; H equals bg, so the W scale is the design scale.
        {1080, 2340, 720, 1560, 1.21875f, 1.0f, 1.21875f, 1.0f},
        // Wider tablet: the width stretches; the H scale is the design scale.
        {1536, 2048, 960, 1280, 4.0f / 3.0f, 4.0f / 3.0f, 0.75f, 0.75f},
        // The host's default window.
        {360, 720, 720, 1440, 1.125f, 1.0f, 1.125f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.frameW << " x " << row.frameH);
        // The reset takes the view away, so it has to come before useScreen() sets the new one.
        director()->reset();
        useScreen(row.frameW, row.frameH);
        ASSERT_TRUE(launch());

        GameConfig* config = GameConfig::getInstance();
        EXPECT_EQ(config->getDesignResolutionSize(), engine::Size(row.designW, row.designH));
        EXPECT_FLOAT_EQ(config->getBgScale(), row.bgScale);
        EXPECT_FLOAT_EQ(config->getDesignWScale(), row.wScale);
        EXPECT_FLOAT_EQ(config->getDesignHScale(), row.hScale);
        EXPECT_FLOAT_EQ(config->getDesignScale(), row.designScale);

        // The view shows the whole design area with no bars.
        engine::View* view = director()->getView();
        EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::SHOW_ALL);
        EXPECT_EQ(director()->getWinSize(), engine::Size(row.designW, row.designH));
        EXPECT_NEAR(view->getVisibleSize().width, row.designW, 1e-3);
        EXPECT_NEAR(view->getVisibleSize().height, row.designH, 1e-3);
        // Both axes must scale alike: for 1080 x 2340, 1080 / 720 and 2340 / 1560 are both 1.5,
        // which is why SHOW_ALL leaves no bars.
        EXPECT_NEAR(view->getScaleX(), view->getScaleY(), 1e-5);

        // The loading scene covers the design area.
        step();
        ASSERT_NE(dynamic_cast<SplashScene*>(director()->getRunningScene()), nullptr);
        EXPECT_EQ(director()->getRunningScene()->getContentSize(), engine::Size(row.designW, row.designH));
    }
}

TEST_F(LaunchTest, SetsUpTheEngineAndStartsTheLoadingScene) {
    useScreen(360, 720);
    // A value unlike 1/60, so the check below shows that the launch sets the interval.
    director()->setAnimationInterval(0.5);
    ASSERT_TRUE(launch());
    // The host's view is kept.
    EXPECT_EQ(director()->getView()->getViewName(), "test");
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(director()->getProjection(), engine::Director::Projection::k2D);
    // SetUp() turned the switch on, so the launch must have turned it off; the loading scene then
    // has no colour layer.
    EXPECT_FALSE(CSceneEx::m_isEnableBgColor);

    EXPECT_EQ(director()->getRunningScene(), nullptr);  // the replacement lands in the next frame
    step();
    auto* splash = dynamic_cast<SplashScene*>(director()->getRunningScene());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getBgColorLayer(), nullptr);
}

TEST_F(LaunchTest, MakesItsOwnViewWhenTheEngineHasNone) {
    ASSERT_EQ(director()->getView(), nullptr);
    ASSERT_TRUE(launch());
    engine::View* view = director()->getView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "g_Rhymblast2");
    EXPECT_EQ(view->getFrameSize(), engine::Size(360, 720));
    // The frame-size rule applies to the view it made (run again here since
    // the singleton may predate this test).
    GameConfig::getInstance()->initData();
    GameConfig::adpativeScreen();
    EXPECT_EQ(director()->getWinSize(), engine::Size(720, 1440));
}

TEST_F(LaunchTest, ScrambledPicturesReadBackAsPlainPictures) {
    const std::string jpg = "home/dljz_pic_5_2.jpg";
    // Read before the launch, while no decoding is set, so these are the stored bytes with their
    // 12-byte end mark. After the launch the same read must come back 12 bytes shorter.
    std::vector<unsigned char> raw = files()->getDataFromFile(jpg);
    ASSERT_GT(raw.size(), 12u);
    ASSERT_EQ(std::string(raw.end() - 12, raw.end()), "dataencrypto")
        << "the packaged picture is not scrambled";

    useScreen(360, 720);
    ASSERT_TRUE(launch());
    std::vector<unsigned char> plain = files()->getDataFromFile(jpg);
    ASSERT_EQ(plain.size(), raw.size() - 12);
    EXPECT_EQ(plain[0], 0xFF);  // JPEG start-of-image marker
    EXPECT_EQ(plain[1], 0xD8);

    // The loading screen's background is that picture, decoded.
    step();
    engine::Node* scene = director()->getRunningScene();
    engine::Sprite* background = nullptr;
    for (engine::Node* child : scene->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite != nullptr && sprite->inspectImage().find("dljz_pic_5_2") != std::string::npos)
            background = sprite;
    }
    ASSERT_NE(background, nullptr);
    EXPECT_GT(background->getContentSize().width, 0.0f);
    EXPECT_EQ(background->getLocalZOrder(), -1);
}

TEST_F(LaunchTest, ContextAttributesAskForMultisamplingOnlyWithEnoughMemory) {
    struct Row {
        long long memoryMb;
        int multisampling;
    };
    // The limit lies just above 1024 MB: 1025 gives 4 samples, 1024 gives 0, and so does a reading
    // of 0.
    const Row rows[] = {{4096, 4}, {1025, 4}, {1024, 0}, {0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.memoryMb);
        director()->reset();
        DeviceManager::getInstance()->reset();
        java_->setTotalMemoryMb(row.memoryMb);
        useScreen(360, 720);
        // These are the steps of launch() written out, because the format has to be seen between
        // them: first without multisampling, then with the count chosen from the memory.
        app_.reset();
        app_.reset(rhymblast2_create_application());
        app_->initSurfaceFormat();
        EXPECT_EQ(engine::View::getSurfaceFormat(), AppDelegate::surfaceFormat(0));
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
        const engine::SurfaceFormat attrs = engine::View::getSurfaceFormat();
        EXPECT_EQ(attrs.multisamplingCount, row.multisampling);
        EXPECT_EQ(attrs.redBits, 8);
        EXPECT_EQ(attrs.greenBits, 8);
        EXPECT_EQ(attrs.blueBits, 8);
        EXPECT_EQ(attrs.alphaBits, 8);
        EXPECT_EQ(attrs.depthBits, 24);
        EXPECT_EQ(attrs.stencilBits, 8);
    }
}

TEST_F(LaunchTest, BackgroundAndForegroundHooks) {
    struct Row {
        bool voice;
        std::vector<std::string> foregroundOps;
    };
    const Row rows[] = {{true, {"resumeMusic"}}, {false, {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.voice);
        relaunch();
        step();
        // Set after relaunch(), which destroys GameData and with it a value set earlier.
        GameData::getInstance()->setIsVoiceEnable(row.voice);
        engine::AudioEngine* audio = engine::AudioEngine::getInstance();
        audio->playBackgroundMusic("cv/88316.mp3", true);
        // Drops the events of the start and of the music call above, so the single event expected
        // below comes from the background hook.
        audio->takeEvents();

        int stopGames = 0;
        engine::NotificationCenter::getInstance()->addObserver(
            this,
            [&stopGames](engine::Ref* object) {
                EXPECT_EQ(object, nullptr);
                ++stopGames;
            },
            "StopGame");

        app_->applicationDidEnterBackground();
        EXPECT_TRUE(director()->isAnimationStopped());
        std::vector<engine::AudioEvent> events = audio->takeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].op, "pauseMusic");
        EXPECT_EQ(stopGames, 0);

        app_->applicationWillEnterForeground();
        EXPECT_FALSE(director()->isAnimationStopped());
        std::vector<std::string> ops;
        for (const engine::AudioEvent& e : audio->takeEvents()) ops.push_back(e.op);
        EXPECT_EQ(ops, row.foregroundOps);
        // StopGame goes out on the return to the foreground and not on leaving, also with voice
        // off.
        EXPECT_EQ(stopGames, 1);
        // The observer refers to stopGames, a local of this loop pass, so it must go before the
        // pass ends.
        engine::NotificationCenter::getInstance()->removeObserver(this, "StopGame");
    }
}

}  // namespace

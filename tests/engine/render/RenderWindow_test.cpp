// The desktop window: it opens on a display (a private Xvfb server when no
// display is set) at a size that fits it, draws frames letter-boxed however it
// is resized, turns mouse and keys into the phone's touches and keys (through
// the letterbox), reports losing the focus or being minimized, and closes
// cleanly when asked to quit.
#include "engine/render/RenderWindow.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/SdlRenderer.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/LayerColor.h"
#include "tests/support/TestDisplay.h"

extern "C" const char* __lsan_default_suppressions() {
    return testsupport::kTestDisplayLeakSuppressions;
}

namespace engine {
namespace {

TEST(RenderWindowGeometry, WindowsFitTheDisplayAndFramesAreLetterboxed) {
    struct Fit {
        Size frame, available, window;
    };
    for (const Fit& c : std::vector<Fit>{
             {{360, 720}, {1920, 1080}, {360, 720}},     // fits: as it is, never enlarged
             {{1536, 2048}, {1920, 1080}, {810, 1080}},  // too tall: the height decides
             {{2000, 500}, {1000, 1000}, {1000, 250}},   // too wide: the width decides
             {{1080, 2340}, {800, 800}, {369, 800}},     // whole pixels, rounded down
             {{360, 720}, {0, 0}, {360, 720}},           // no display size known
             {{5000, 10}, {100, 100}, {100, 1}},         // never below one pixel
         }) {
        EXPECT_EQ(RenderWindow::fitToDisplay(c.frame, c.available), c.window)
            << c.frame.width << "x" << c.frame.height << " in " << c.available.width << "x"
            << c.available.height;
    }

    struct Box {
        Size frame, output;
        Rect pixels;
    };
    for (const Box& c : std::vector<Box>{
             {{360, 720}, {360, 720}, {0, 0, 360, 720}},
             {{360, 720}, {800, 720}, {220, 0, 360, 720}},   // bars left and right
             {{360, 720}, {360, 1000}, {0, 140, 360, 720}},  // bars above and below
             {{1536, 2048}, {700, 500}, {162.5f, 0, 375, 500}},
             {{360, 720}, {0, 0}, {0, 0, 0, 0}},
         }) {
        EXPECT_EQ(RenderWindow::letterbox(c.frame, c.output), c.pixels)
            << c.output.width << "x" << c.output.height;
    }
}

class RenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::TestDisplay::ensure(&why)) GTEST_SKIP() << why;
        Director* d = Director::getInstance();
        d->reset();
        // A 360 × 720 window showing a 720 × 1280 design: scale 0.5, bars of
        // 40 pixels above and below.
        view_ = View::createWithFrameSize("test", Size(360, 720));
        view_->setDesignResolutionSize(720, 1280, ResolutionPolicy::SHOW_ALL);
        d->setView(view_);
        scene_ = Scene::create();
        d->runWithScene(scene_);
        d->mainLoop(1.0f / 60);
    }
    void TearDown() override { Director::getInstance()->reset(); }

    void push(const SDL_Event& e) {
        SDL_Event copy = e;
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    }
    SDL_Event mouse(Uint32 type, int x, int y, Uint32 windowId) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = windowId;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = windowId;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    SDL_Event key(SDL_Keycode sym, Uint32 windowId) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = windowId;
        e.key.keysym.sym = sym;
        return e;
    }

    View* view_ = nullptr;
    Scene* scene_ = nullptr;
};

TEST_F(RenderWindowTest, OpensDrawsLetterboxedFramesAndClosesOnQuit) {
    std::string error;
    std::unique_ptr<RenderWindow> window = RenderWindow::open("Rhymblast 2 test", view_, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->getOutputSize(), Size(360, 720));

    scene_->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    Image frame;
    ASSERT_TRUE(window->renderToImage(scene_, &frame));
    ASSERT_EQ(frame.width, 360);
    ASSERT_EQ(frame.height, 720);
    EXPECT_TRUE(colorNear(frame.pixel(180, 360), kRed));
    EXPECT_TRUE(colorNear(frame.pixel(180, 41), kRed));
    EXPECT_TRUE(colorNear(frame.pixel(180, 20), Color4B(0, 0, 0, 255)));   // bar above
    EXPECT_TRUE(colorNear(frame.pixel(180, 700), Color4B(0, 0, 0, 255)));  // bar below

    // Attached to the Director, each main loop draws and presents a frame.
    Director* d = Director::getInstance();
    d->setRenderer(window.get());
    const uint64_t before = d->getTotalFrames();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(window->pollEvents({}));
        d->mainLoop(1.0f / 60);
    }
    EXPECT_EQ(d->getTotalFrames(), before + 5);
    EXPECT_GT(window->getSdlRenderer().getStats().fills, 0u);

    int closes = 0;
    RenderWindow::Handlers handlers;
    handlers.closeRequested = [&] { ++closes; };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(window->pollEvents(handlers));
    EXPECT_TRUE(window->isCloseRequested());
    EXPECT_EQ(closes, 1);
    d->setRenderer(nullptr);
    window.reset();
}

TEST_F(RenderWindowTest, MouseIsOneFingerInDesignPointsAndKeysAreThePhoneKeys) {
    std::string error;
    std::unique_ptr<RenderWindow> window = RenderWindow::open("Rhymblast 2 test", view_, &error);
    ASSERT_TRUE(window) << error;
    const Uint32 id = window->getWindowId();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    // A touch listener on the scene sees the finger where the design is.
    std::vector<Vec2> began, moved, ended;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        began.push_back(t->getLocation());
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) { moved.push_back(t->getLocation()); };
    listener->onTouchEnded = [&](Touch* t, Event*) { ended.push_back(t->getLocation()); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene_);

    std::vector<KeyCode> keys;
    int homes = 0;
    RenderWindow::Handlers h;
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    h.touchDown = [&](const Vec2& p) { dispatcher->dispatchTouch(TouchKind::BEGAN, p); };
    h.touchMove = [&](const Vec2& p) { dispatcher->dispatchTouch(TouchKind::MOVED, p); };
    h.touchUp = [&](const Vec2& p) { dispatcher->dispatchTouch(TouchKind::ENDED, p); };
    h.keyPressed = [&](KeyCode k) { keys.push_back(k); };
    h.homePressed = [&] { ++homes; };

    push(mouse(SDL_MOUSEMOTION, 10, 10, id));  // no finger down: ignored
    push(mouse(SDL_MOUSEBUTTONDOWN, 180, 360, id));
    push(mouse(SDL_MOUSEMOTION, 90, 40, id));
    push(mouse(SDL_MOUSEBUTTONUP, 0, 680, id));
    push(key(SDLK_ESCAPE, id));
    push(key(SDLK_BACKSPACE, id));
    push(key(SDLK_MENU, id));
    push(key(SDLK_p, id));
    push(key(SDLK_a, id));
    EXPECT_TRUE(window->pollEvents(h));

    ASSERT_EQ(began.size(), 1u);
    ASSERT_EQ(moved.size(), 1u);
    ASSERT_EQ(ended.size(), 1u);
    // Window (x, y from the top) to design: x × 2, (720 − 40 − y) × 2.
    EXPECT_EQ(began[0], view_->convertFramePointToDesign(Vec2(180, 360)));
    EXPECT_EQ(began[0], Vec2(360, 640));
    EXPECT_EQ(moved[0], Vec2(180, 1280));
    EXPECT_EQ(ended[0], Vec2(0, 0));
    // Backspace is the back key; Escape and P are the home button.
    EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::BACK, KeyCode::MENU}));
    EXPECT_EQ(homes, 2);
}

// Waits (handling events) until the drawable has the size; false on time-out.
bool waitForOutput(RenderWindow& window, const Size& size) {
    for (int i = 0; i < 200 && !(window.getOutputSize() == size); ++i) {
        window.pollEvents({});
        SDL_Delay(10);
    }
    return window.getOutputSize() == size;
}

TEST_F(RenderWindowTest, ALargeFrameFitsTheDisplayAndResizingLetterboxesTouchesToo) {
    // A 1536 × 2048 tablet showing a 720 × 960 design: scale 1536 / 720.
    auto* tablet = View::createWithFrameSize("tablet", Size(1536, 2048));
    tablet->setDesignResolutionSize(720, 960, ResolutionPolicy::SHOW_ALL);
    Director::getInstance()->setView(tablet);
    std::string error;
    std::unique_ptr<RenderWindow> window = RenderWindow::open("Rhymblast 2 test", tablet, &error);
    ASSERT_TRUE(window) << error;

    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    const Size opened = window->getWindowSize();
    EXPECT_LE(opened.width, static_cast<float>(usable.w));
    EXPECT_LE(opened.height, static_cast<float>(usable.h));
    EXPECT_GT(opened.height, 0.5f * static_cast<float>(usable.h));  // shrunk to fit, not to a speck
    EXPECT_NEAR(opened.width / opened.height, 1536.0f / 2048.0f, 0.01f);
    // Placed inside the usable area: nothing cut off at the top or the left.
    int x = -1, y = -1;
    SDL_GetWindowPosition(SDL_GetWindowFromID(window->getWindowId()), &x, &y);
    EXPECT_GE(x, usable.x);
    EXPECT_GE(y, usable.y);
    EXPECT_LE(x + static_cast<int>(opened.width), usable.x + usable.w);
    EXPECT_LE(y + static_cast<int>(opened.height), usable.y + usable.h);

    // The player makes it wide and low: the screen stays whole, with bars.
    window->setWindowSize(700, 500);
    ASSERT_TRUE(waitForOutput(*window, Size(700, 500))) << window->getOutputSize().width;
    EXPECT_EQ(window->getFramePixels(), Rect(162.5f, 0, 375, 500));
    scene_->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    Image frame;
    ASSERT_TRUE(window->renderToImage(scene_, &frame));
    ASSERT_EQ(frame.width, 700);
    EXPECT_TRUE(colorNear(frame.pixel(350, 250), kRed));
    EXPECT_TRUE(colorNear(frame.pixel(170, 10), kRed));
    EXPECT_TRUE(colorNear(frame.pixel(150, 250), Color4B(0, 0, 0, 255)));  // bar left
    EXPECT_TRUE(colorNear(frame.pixel(550, 250), Color4B(0, 0, 0, 255)));  // bar right

    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const Uint32 id = window->getWindowId();
    std::vector<std::pair<char, Vec2>> touches;
    RenderWindow::Handlers h;
    h.touchDown = [&](const Vec2& p) { touches.emplace_back('d', p); };
    h.touchMove = [&](const Vec2& p) { touches.emplace_back('m', p); };
    h.touchUp = [&](const Vec2& p) { touches.emplace_back('u', p); };
    push(mouse(SDL_MOUSEBUTTONDOWN, 100, 250, id));  // on the bar: no touch
    push(mouse(SDL_MOUSEBUTTONUP, 100, 250, id));
    push(mouse(SDL_MOUSEBUTTONDOWN, 350, 250, id));  // the screen's centre
    push(mouse(SDL_MOUSEMOTION, 162, 0, id));        // its top-left corner
    push(mouse(SDL_MOUSEMOTION, 690, 250, id));      // dragged onto the bar: held at the edge
    push(mouse(SDL_MOUSEBUTTONUP, 690, 250, id));
    EXPECT_TRUE(window->pollEvents(h));
    ASSERT_EQ(touches.size(), 4u);
    EXPECT_EQ(touches[0].first, 'd');
    EXPECT_NEAR(touches[0].second.x, 360.0f, 0.5f);
    EXPECT_NEAR(touches[0].second.y, 480.0f, 0.5f);
    EXPECT_NEAR(touches[1].second.x, 0.0f, 0.5f);
    EXPECT_NEAR(touches[1].second.y, 960.0f, 0.5f);
    EXPECT_EQ(touches[3].first, 'u');
    EXPECT_NEAR(touches[3].second.x, 720.0f, 0.5f);
    EXPECT_NEAR(touches[3].second.y, 480.0f, 0.5f);
}

TEST_F(RenderWindowTest, LosingTheFocusOrMinimizingMakesItInactiveUntilBothAreBack) {
    std::string error;
    std::unique_ptr<RenderWindow> window = RenderWindow::open("Rhymblast 2 test", view_, &error);
    ASSERT_TRUE(window) << error;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const Uint32 id = window->getWindowId();
    std::vector<bool> changes;
    int downs = 0;
    RenderWindow::Handlers h;
    h.activeChanged = [&](bool active) { changes.push_back(active); };
    h.touchDown = [&](const Vec2&) { ++downs; };
    auto windowEvent = [&](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = event;
        push(e);
    };

    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // already active: nothing
    push(mouse(SDL_MOUSEBUTTONDOWN, 100, 100, id));
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);  // still away
    windowEvent(SDL_WINDOWEVENT_RESTORED);   // shown, but without the focus
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // The finger was lifted when the app went away: a new press is a new touch.
    push(mouse(SDL_MOUSEBUTTONDOWN, 100, 100, id));
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(window->pollEvents(h));
    EXPECT_EQ(changes, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(downs, 2);
    EXPECT_TRUE(window->isActive());
}

TEST_F(RenderWindowTest, NoDisplayIsAnError) {
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string waylandValue = wayland ? wayland : "";
    setenv("DISPLAY", ":9999", 1);  // nothing listens there
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    std::unique_ptr<RenderWindow> window = RenderWindow::open("x", view_, &error);
    setenv("DISPLAY", display.c_str(), 1);
    if (wayland) setenv("WAYLAND_DISPLAY", waylandValue.c_str(), 1);
    EXPECT_FALSE(window);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine

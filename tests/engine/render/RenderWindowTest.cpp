// The desktop window: it opens on a display (a private Xvfb server when no
// display is set), draws frames letter-boxed, turns mouse and keys into the
// phone's touches and keys, and closes cleanly when asked to quit.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/SdlRenderer.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/LayerColor.h"

// The X libraries and GL drivers keep process-lifetime allocations that the
// leak checker would report. SDL loads and unloads them at run time, which
// would leave such leaks without a library name; loading them here for good
// keeps the names, so the suppressions below match.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11\nleak:libxcb\nleak:libXext\nleak:libXi\nleak:libXcursor\nleak:libXrandr\n"
           "leak:libGLX\nleak:libGL\nleak:libEGL\nleak:libLLVM\nleak:_dri.so\nleak:libgallium\n"
           "leak:libdrm\nleak:libglapi\nleak:libdbus\nleak:libfontconfig\n";
}

namespace engine {
namespace {

// A display for the test: the one set, else a private Xvfb server started
// here (and stopped when the program ends), else none.
class Display {
public:
    static bool ensure(std::string* why) {
        static Display display;
        *why = display.why_;
        return display.ok_;
    }

private:
    Display() {
        for (const char* lib : {"libX11.so.6", "libX11-xcb.so.1", "libxcb.so.1", "libXext.so.6",
                                "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2", "libXfixes.so.3",
                                "libXss.so.1", "libXxf86vm.so.1", "libGL.so.1", "libGLX_mesa.so.0",
                                "libEGL.so.1", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
            dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);  // absent ones are fine
        }
        const char* set = std::getenv("DISPLAY");
        if (set && *set) {
            ok_ = true;
            return;
        }
        if (access("/usr/bin/Xvfb", X_OK) != 0) {
            why_ = "no DISPLAY and no Xvfb (apt-get install xvfb)";
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            why_ = "pipe failed";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server goes with the test, even when it crashes
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, STDOUT_FILENO);
                dup2(devnull, STDERR_FILENO);
            }
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x800x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the display number once it accepts clients.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
        close(fds[0]);
        if (pid_ < 0 || number.empty()) {
            why_ = "Xvfb did not start";
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        ok_ = true;
    }
    ~Display() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool ok_ = false;
    pid_t pid_ = -1;
    std::string why_;
};

class RenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!Display::ensure(&why)) GTEST_SKIP() << why;
        Director* d = Director::getInstance();
        d->reset();
        // A 360 × 720 window showing a 720 × 1280 design: scale 0.5, bars of
        // 40 pixels above and below.
        view_ = GLView::createWithFrameSize("test", Size(360, 720));
        view_->setDesignResolutionSize(720, 1280, ResolutionPolicy::SHOW_ALL);
        d->setOpenGLView(view_);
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

    GLView* view_ = nullptr;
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
    RenderWindow::Handlers h;
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    h.touchDown = [&](const Vec2& p) { dispatcher->dispatchTouch(TouchKind::BEGAN, p); };
    h.touchMove = [&](const Vec2& p) { dispatcher->dispatchTouch(TouchKind::MOVED, p); };
    h.touchUp = [&](const Vec2& p) { dispatcher->dispatchTouch(TouchKind::ENDED, p); };
    h.keyPressed = [&](KeyCode k) { keys.push_back(k); };

    push(mouse(SDL_MOUSEMOTION, 10, 10, id));  // no finger down: ignored
    push(mouse(SDL_MOUSEBUTTONDOWN, 180, 360, id));
    push(mouse(SDL_MOUSEMOTION, 90, 40, id));
    push(mouse(SDL_MOUSEBUTTONUP, 0, 680, id));
    push(key(SDLK_ESCAPE, id));
    push(key(SDLK_BACKSPACE, id));
    push(key(SDLK_MENU, id));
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
    EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::BACK, KeyCode::BACK, KeyCode::MENU}));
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

/*
 * Shows the running game in a window and drives its frames. open() needs the Director to have a
 * view, and run() returns at once without an open window. Each pass of the loop delivers input to
 * the runtime first and then advances it by the elapsed time, so a tap counts in the frame that
 * follows it. The window is the Director's renderer only while run() is looping.
 */
#include "host/HostWindow.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/render/RenderWindow.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "host/HostRuntime.h"
#include "host/SongImport.h"

namespace host {

HostWindow::HostWindow() = default;

HostWindow::~HostWindow() {
    close();
}

bool HostWindow::frameDelayFromEnvironment(double* seconds, std::string* error) {
    *seconds = 0;
    // Unset and empty both mean no delay and count as success.
    const char* text = std::getenv(kFrameDelayVariable);
    if (!text || !*text) return true;
    errno = 0;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    // end == text catches text without digits, *end catches a tail as in "12ms", and errno catches
    // numbers too large for long.
    if (errno != 0 || end == text || *end != '\0' || ms < 0 || ms > 10000) {
        *error = std::string(kFrameDelayVariable) +
                 " needs a whole number of milliseconds from 0 to 10000, got '" + text + "'";
        return false;
    }
    *seconds = static_cast<double>(ms) / 1000.0;
    return true;
}

bool HostWindow::open(const std::string& title, std::string* error) {
    // An earlier window goes first, so after a failed open there is none.
    close();
    engine::View* view = engine::Director::getInstance()->getView();
    if (!view) {
        *error = "no view to show";
        return false;
    }
    window_ = engine::RenderWindow::open(title, view, error);
    return window_ != nullptr;
}

void HostWindow::close() {
    if (!window_) return;
    auto* director = engine::Director::getInstance();
    // Detach before destroying the window, but leave a renderer that is not this window in place.
    if (director->getRenderer() == window_.get()) director->setRenderer(nullptr);
    window_.reset();
}

void HostWindow::run(HostRuntime& runtime, long maxFrames) {
    if (!window_) return;
    auto* director = engine::Director::getInstance();
    director->setRenderer(window_.get());

    engine::RenderWindow::Handlers handlers;
    handlers.touchDown = [&runtime](const engine::Vec2& p) { runtime.touchDown(p); };
    handlers.touchMove = [&runtime](const engine::Vec2& p) { runtime.touchMove(p); };
    handlers.touchUp = [&runtime](const engine::Vec2& p) { runtime.touchUp(p); };
    handlers.keyPressed = [&runtime](engine::KeyCode key) {
        // Every key other than MENU arrives as Back.
        runtime.pressKey(key == engine::KeyCode::MENU ? HostRuntime::Key::Menu : HostRuntime::Key::Back);
    };
    handlers.homePressed = [&runtime] {
        // The phone's home button and straight back: the app's own rules
        // then pause a song in play until the next tap.
        runtime.touchCancel();
        runtime.enterBackground();
        runtime.enterForeground();
    };
    handlers.fileDropped = [](const std::string& path) { SongImport::dropped(path); };
    handlers.activeChanged = [&runtime](bool active) {
        if (active) {
            runtime.enterForeground();
        } else {
            // End the held touch before the app goes to the background.
            runtime.touchCancel();
            runtime.enterBackground();
        }
    };

    // A negative maxFrames sets no limit; 0 runs no frame.
    for (long frame = 0; maxFrames < 0 || frame < maxFrames; ++frame) {
        if (!window_->pollEvents(handlers)) break;
        // The frame's main loop draws and presents.
        runtime.advanceFrameElapsed();
        // The next frame's elapsed time includes this sleep, so a slow renderer lengthens game
        // steps and does not slow the game.
        if (frameDelay_ > 0) std::this_thread::sleep_for(std::chrono::duration<double>(frameDelay_));
        if (runtime.isEnded()) break;
    }
    director->setRenderer(nullptr);
}

}  // namespace host

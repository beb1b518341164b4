#include "host/HostWindow.h"

#include "engine/render/RenderWindow.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/GLView.h"
#include "host/HostRuntime.h"

namespace host {

HostWindow::HostWindow() = default;

HostWindow::~HostWindow() {
    close();
}

bool HostWindow::open(const std::string& title, std::string* error) {
    close();
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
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
        runtime.pressKey(key == engine::KeyCode::MENU ? HostRuntime::Key::Menu : HostRuntime::Key::Back);
    };
    handlers.minimized = [&runtime](bool minimized) {
        if (minimized) {
            runtime.touchCancel();
            runtime.enterBackground();
        } else {
            runtime.enterForeground();
        }
    };

    for (long frame = 0; maxFrames < 0 || frame < maxFrames; ++frame) {
        if (!window_->pollEvents(handlers)) break;
        // Paced to wall time; the frame's main loop draws and presents.
        runtime.advanceFramesRealTime(1);
        if (runtime.isEnded()) break;
    }
    director->setRenderer(nullptr);
}

}  // namespace host

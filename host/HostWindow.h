// The game in a desktop window: opens the window on the running view, draws
// every frame into it and feeds its input to the runtime (the mouse as one
// finger, Escape or Backspace as the back key, minimizing as the app going to
// the background). Closing the window ends the loop.
#pragma once

#include <memory>
#include <string>

namespace engine {
class RenderWindow;
}  // namespace engine

namespace host {

class HostRuntime;

class HostWindow {
public:
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Opens the window on the Director's view (after HostRuntime::start).
    // False with *error when there is no display.
    bool open(const std::string& title, std::string* error);

    // Runs frames in real time (one per 1/60 s, vsync permitting) until the
    // window is closed or the application ends; with maxFrames ≥ 0, at most
    // that many frames. The window stays open afterwards (for a screenshot
    // of the last frame); the destructor closes it.
    void run(HostRuntime& runtime, long maxFrames = -1);

    bool isOpen() const { return window_ != nullptr; }
    void close();

private:
    std::unique_ptr<engine::RenderWindow> window_;
};

}  // namespace host

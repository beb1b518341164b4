// The game in a desktop window: opens the window on the running view, draws
// every frame into it and feeds its input to the runtime (the mouse as one
// finger; Backspace as the back key; Escape or P as the home button, which
// sends the app to the background and brings it back, so a song in play
// pauses until the next tap; losing the focus or minimizing as the app going
// to the background; a file dropped on the window as music to import, see
// SongImport). Each frame advances the game by the real time elapsed
// since the previous one, so the game keeps pace with the music however long
// a frame takes. Closing the window ends the loop.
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
    // The environment variable that slows every window frame down by this
    // many milliseconds (a slow renderer, for tests of the timing).
    static constexpr const char* kFrameDelayVariable = "RHYMBLAST2_FRAME_DELAY_MS";

    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Opens the window on the Director's view (after HostRuntime::start).
    // False with *error when there is no display.
    bool open(const std::string& title, std::string* error);

    // Runs frames in real time (at most one per frame interval, vsync
    // permitting) until the window is closed or the application ends; with
    // maxFrames ≥ 0, at most that many frames. The window stays open
    // afterwards (for a screenshot of the last frame); the destructor closes
    // it.
    void run(HostRuntime& runtime, long maxFrames = -1);

    // Every frame takes at least this much longer (seconds; 0: none).
    void setFrameDelay(double seconds) { frameDelay_ = seconds > 0 ? seconds : 0; }
    // The delay kFrameDelayVariable asks for; false with *error when it is set
    // but is not a whole number of milliseconds from 0 to 10000.
    static bool frameDelayFromEnvironment(double* seconds, std::string* error);

    bool isOpen() const { return window_ != nullptr; }
    engine::RenderWindow* getRenderWindow() const { return window_.get(); }
    void close();

private:
    std::unique_ptr<engine::RenderWindow> window_;
    double frameDelay_ = 0;
};

}  // namespace host

// The game in a desktop window: an SDL window with an accelerated, vsynced
// renderer (SDL's software one when no accelerated renderer exists).
//
// Size: the view's frame size is the phone screen. The window opens at that
// size, or smaller with the same aspect ratio when the screen would not fit
// the display (fitToDisplay), and can be resized. The frame is drawn as
// large as the window allows with its aspect kept, centred, black bars on
// the two other sides (letterbox); inside the frame the design area lies
// where the view's resolution policy puts it.
//
// Input comes back as the phone's: the left mouse button is one finger, in
// design points, mapped through the letterbox and the view (a press on a bar
// is no touch; a finger dragged onto a bar stays at the screen's edge).
// Backspace and the AC-back key are the back key, the menu key is the menu
// key, Escape and P are the home button. Losing the focus or minimizing
// sends the app to the background; getting both back brings it to the
// foreground. Closing the window asks to quit.
//
// Attach it to the Director (setRenderer) so each main loop draws and
// presents a frame; call pollEvents() once per frame. Main thread only (SDL
// video must run on the thread that opened it).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/render/Image.h"
#include "engine/runtime/KeyCode.h"
#include "engine/runtime/Renderer.h"
#include "engine/runtime/View.h"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

class SdlRenderer;

class RenderWindow : public Renderer {
public:
    // What pollEvents reports. Any of them may be empty.
    struct Handlers {
        std::function<void(const Vec2& design)> touchDown;
        std::function<void(const Vec2& design)> touchMove;
        std::function<void(const Vec2& design)> touchUp;
        std::function<void(KeyCode key)> keyPressed;  // BACK or MENU
        std::function<void()> homePressed;            // Escape or P
        // False when the window lost the focus or was minimized, true when it
        // is shown and focused again.
        std::function<void(bool active)> activeChanged;
        std::function<void()> closeRequested;
        // A file dropped on the window, by its path.
        std::function<void(const std::string& path)> fileDropped;
    };

    // The largest size of the frame's aspect ratio that fits `available`,
    // never larger than the frame itself, at least 1 × 1 pixel.
    static Size fitToDisplay(const Size& frame, const Size& available);
    // Where a frame is drawn in an output of `output` pixels: as large as
    // fits with its aspect kept, centred (origin top-left, y down).
    static Rect letterbox(const Size& frame, const Size& output);

    // Opens a window for the view (the view is retained), sized by
    // fitToDisplay against the display's usable area. Null with *error when
    // there is no display (SDL's display-less offscreen and dummy drivers
    // count as none unless SDL_VIDEODRIVER names them) or SDL cannot make the
    // window.
    static std::unique_ptr<RenderWindow> open(const std::string& title, View* view, std::string* error);
    ~RenderWindow() override;
    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    // Handles every pending window event. False once the window has been asked
    // to close (it stays open until destroyed).
    bool pollEvents(const Handlers& handlers);
    bool isCloseRequested() const { return closeRequested_; }
    // Neither minimized nor out of focus.
    bool isActive() const { return !minimized_ && !unfocused_; }

    // Draws the scene and presents the frame.
    void render(Scene* scene) override;
    // Draws the scene and reads the frame back without presenting it.
    bool renderToImage(Scene* scene, Image* out);

    bool isAccelerated() const { return accelerated_; }
    // The drawable size in pixels.
    Size getOutputSize() const;
    // The window's size in window coordinates (what mouse events use).
    Size getWindowSize() const;
    void setWindowSize(int width, int height);
    // Where the frame is drawn in the output (see letterbox).
    Rect getFramePixels() const;
    unsigned getWindowId() const;
    SdlRenderer& getSdlRenderer() { return *drawer_; }

private:
    RenderWindow() = default;
    void updateViewport();
    // A window point as a frame point (origin top-left), and whether it lies
    // on the frame rather than on a bar.
    bool toFrame(int windowX, int windowY, Vec2* frame) const;
    Vec2 toDesign(const Vec2& framePoint) const;
    void setActive(bool minimized, bool unfocused, const Handlers& handlers);

    RefPtr<View> view_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> drawer_;
    bool videoStarted_ = false;
    bool accelerated_ = false;
    bool closeRequested_ = false;
    bool fingerDown_ = false;
    bool minimized_ = false;
    bool unfocused_ = false;
};

}  // namespace engine

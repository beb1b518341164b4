// The game in a desktop window: an SDL window of the view's frame size with
// an accelerated, vsynced renderer (SDL's software one when no accelerated
// renderer exists). The design area is drawn where the view's resolution
// policy puts it (with the show-all policy: letter-boxed, black bars at two
// edges), and window input comes back as the phone's: the left mouse button
// is one finger, with touches in design points (GLView's frame-to-design
// mapping); Escape, Backspace and the AC-back key are the back key, the menu
// key is the menu key; closing the window asks to quit.
//
// Attach it to the Director (setRenderer) so each main loop draws and
// presents a frame; call pollEvents() once per frame. Main thread only (SDL
// video must run on the thread that opened it).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/render/Image.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/KeyCode.h"
#include "engine/runtime/Renderer.h"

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
        std::function<void(KeyCode key)> keyPressed;    // BACK or MENU
        std::function<void(bool minimized)> minimized;  // the window was minimized / restored
        std::function<void()> closeRequested;
    };

    // Opens a window of the view's frame size (the view is retained). Null
    // with *error when there is no display (SDL's display-less offscreen and
    // dummy drivers count as none unless SDL_VIDEODRIVER names them) or SDL
    // cannot make the window.
    static std::unique_ptr<RenderWindow> open(const std::string& title, GLView* view, std::string* error);
    ~RenderWindow() override;
    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    // Handles every pending window event. False once the window has been asked
    // to close (it stays open until destroyed).
    bool pollEvents(const Handlers& handlers);
    bool isCloseRequested() const { return closeRequested_; }

    // Draws the scene and presents the frame.
    void render(Scene* scene) override;
    // Draws the scene and reads the frame back without presenting it.
    bool renderToImage(Scene* scene, Image* out);

    bool isAccelerated() const { return accelerated_; }
    // The drawable size in pixels.
    Size getOutputSize() const;
    unsigned getWindowId() const;
    SdlRenderer& getSdlRenderer() { return *drawer_; }

private:
    RenderWindow() = default;
    void updateViewport();
    Vec2 toDesign(int windowX, int windowY) const;

    RefPtr<GLView> view_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> drawer_;
    bool videoStarted_ = false;
    bool accelerated_ = false;
    bool closeRequested_ = false;
    bool fingerDown_ = false;
    bool minimized_ = false;
};

}  // namespace engine

#include "engine/render/RenderWindow.h"

#include <SDL.h>

#include <cmath>

#include "engine/base/Rect.h"
#include "engine/render/SdlRenderer.h"

namespace engine {

std::unique_ptr<RenderWindow> RenderWindow::open(const std::string& title, GLView* view, std::string* error) {
    auto fail = [error](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    if (!view) {
        if (error) *error = "no view to show";
        return nullptr;
    }
    const Size frame = view->getFrameSize();
    const int w = static_cast<int>(std::lround(frame.width));
    const int h = static_cast<int>(std::lround(frame.height));
    if (w < 1 || h < 1) {
        if (error) *error = "the view has no frame size";
        return nullptr;
    }

    std::unique_ptr<RenderWindow> win(new RenderWindow());
    win->view_ = view;
    // The mouse stands for the finger; a touch screen's touches arrive as
    // mouse events too, so they are not counted twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no display");
    win->videoStarted_ = true;
    // Without a display SDL falls back to drivers that show nothing; that is
    // no window, unless asked for by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(wanted && SDL_strcasecmp(wanted, driver) == 0)) {
        if (error) *error = "no display (DISPLAY or WAYLAND_DISPLAY is not set or not reachable)";
        return nullptr;
    }
    win->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_SHOWN);
    if (!win->window_) return fail("cannot open a window");
    win->renderer_ =
        SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!win->renderer_) win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!win->renderer_) return fail("cannot make a renderer for the window");
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(win->renderer_, &info) == 0) {
        win->accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    }
    win->drawer_ = std::make_unique<SdlRenderer>(win->renderer_);
    // Scaled pictures look better filtered; the GPU does it for free.
    win->drawer_->setSmoothScaling(win->accelerated_);
    win->updateViewport();
    return win;
}

RenderWindow::~RenderWindow() {
    drawer_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Size RenderWindow::getOutputSize() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

unsigned RenderWindow::getWindowId() const {
    return window_ ? SDL_GetWindowID(window_) : 0;
}

void RenderWindow::updateViewport() {
    // The view's viewport is in frame pixels from the bottom-left; the output
    // may have more pixels than the frame (a high-density display) or another
    // size (a window manager that resized the window).
    const Size frame = view_->getFrameSize();
    const Size out = getOutputSize();
    if (frame.width <= 0 || frame.height <= 0 || out.width <= 0 || out.height <= 0) return;
    const float rx = out.width / frame.width;
    const float ry = out.height / frame.height;
    const Rect& vp = view_->getViewPortRect();
    const Rect pixels(vp.origin.x * rx, (frame.height - vp.origin.y - vp.size.height) * ry,
                      vp.size.width * rx, vp.size.height * ry);
    drawer_->setViewport(view_->getDesignResolutionSize(), pixels);
}

Vec2 RenderWindow::toDesign(int windowX, int windowY) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Size frame = view_->getFrameSize();
    const float fx = ww > 0 ? static_cast<float>(windowX) * frame.width / static_cast<float>(ww)
                            : static_cast<float>(windowX);
    const float fy = wh > 0 ? static_cast<float>(windowY) * frame.height / static_cast<float>(wh)
                            : static_cast<float>(windowY);
    return view_->convertFramePointToDesign(Vec2(fx, fy));
}

bool RenderWindow::pollEvents(const Handlers& h) {
    const Uint32 id = SDL_GetWindowID(window_);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closeRequested_ = true;
                if (h.closeRequested) h.closeRequested();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != id) break;
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    if (!closeRequested_ && h.closeRequested) h.closeRequested();
                    closeRequested_ = true;
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimized_) {
                    minimized_ = true;
                    if (h.minimized) h.minimized(true);
                } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                            e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                           minimized_) {
                    minimized_ = false;
                    if (h.minimized) h.minimized(false);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT || fingerDown_) break;
                fingerDown_ = true;
                if (h.touchDown) h.touchDown(toDesign(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.windowID != id || !fingerDown_) break;
                if (h.touchMove) h.touchMove(toDesign(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT || !fingerDown_) break;
                fingerDown_ = false;
                if (h.touchUp) h.touchUp(toDesign(e.button.x, e.button.y));
                break;
            case SDL_KEYDOWN: {
                if (e.key.windowID != id || e.key.repeat) break;
                const SDL_Keycode k = e.key.keysym.sym;
                if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK) {
                    if (h.keyPressed) h.keyPressed(KeyCode::BACK);
                } else if (k == SDLK_MENU || k == SDLK_APPLICATION) {
                    if (h.keyPressed) h.keyPressed(KeyCode::MENU);
                }
                break;
            }
            default:
                break;
        }
    }
    return !closeRequested_;
}

void RenderWindow::render(Scene* scene) {
    updateViewport();
    drawer_->render(scene);
    SDL_RenderPresent(renderer_);
}

bool RenderWindow::renderToImage(Scene* scene, Image* out) {
    if (!out) return false;
    updateViewport();
    drawer_->render(scene);
    const Size size = getOutputSize();
    out->width = static_cast<int>(size.width);
    out->height = static_cast<int>(size.height);
    out->rgba.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 4, 0);
    if (out->width <= 0 || out->height <= 0 ||
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->rgba.data(), out->width * 4) !=
            0) {
        *out = Image();
        return false;
    }
    for (size_t i = 3; i < out->rgba.size(); i += 4) out->rgba[i] = 255;
    return true;
}

}  // namespace engine

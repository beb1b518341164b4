/*
 * Shows a view's frame in a resizable SDL window and turns SDL's window, mouse and key events into
 * handler calls. Opening picks a window size, starts an SDL renderer and wraps it in the drawer;
 * each frame after that recomputes the viewport, draws the scene and presents it or reads it back.
 * Drawing and input share one letterbox computation, done afresh from the current output size, so
 * a resize needs no event handling of its own. The event loop keeps its state in a few flags: the
 * finger, the focus, the minimized state and the close request.
 */
#include "engine/render/RenderWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Rect.h"
#include "engine/render/SdlRenderer.h"

namespace engine {

namespace {

// Room left around a window that fills the display's usable area, for the
// window manager's frame when it does not report its size.
constexpr int kDisplayMargin = 48;
// The smallest window the player can shrink it to.
constexpr int kMinimumWindowSide = 120;

}  // namespace

// One scale serves both sides, so the aspect ratio holds up to rounding. A frame of 800 × 1600 in
// 1000 × 800 gets min(1, 1.25, 0.5) = 0.5 and becomes 400 × 800.
Size RenderWindow::fitToDisplay(const Size& frame, const Size& available) {
    if (frame.width <= 0 || frame.height <= 0) return Size(1, 1);
    float scale = 1.0f;
    // An unknown available size (0) leaves the scale at 1, so the frame keeps its own size.
    if (available.width > 0 && available.height > 0) {
        scale = std::min({1.0f, available.width / frame.width, available.height / frame.height});
    }
    // Rounding down keeps the result inside the available area; the lower bound of 1 keeps a very
    // thin frame from losing a side.
    return Size(std::max(1.0f, std::floor(frame.width * scale)),
                std::max(1.0f, std::floor(frame.height * scale)));
}

// Unlike fitToDisplay this may enlarge the frame. A 400 × 800 frame in a 1000 × 800 output gets
// scale min(2.5, 1) = 1 and lies at x = 300, y = 0. An empty size on either side gives an empty
// rectangle, which callers test for.
Rect RenderWindow::letterbox(const Size& frame, const Size& output) {
    if (frame.width <= 0 || frame.height <= 0 || output.width <= 0 || output.height <= 0) return Rect();
    const float scale = std::min(output.width / frame.width, output.height / frame.height);
    const float w = frame.width * scale;
    const float h = frame.height * scale;
    return Rect((output.width - w) * 0.5f, (output.height - h) * 0.5f, w, h);
}

std::unique_ptr<RenderWindow> RenderWindow::open(const std::string& title, View* view, std::string* error) {
    // SDL's error text is copied while the return value is made, before the half-built window is
    // destroyed and its clean-up calls SDL again.
    auto fail = [error](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    if (!view) {
        if (error) *error = "no view to show";
        return nullptr;
    }
    const Size frame = view->getFrameSize();
    if (frame.width < 1 || frame.height < 1) {
        if (error) *error = "the view has no frame size";
        return nullptr;
    }

    // From here on an early return destroys win, and its destructor releases just what has been
    // made so far. The constructor is private, so make_unique cannot be used.
    std::unique_ptr<RenderWindow> win(new RenderWindow());
    win->view_.reset(view);
    // The mouse stands for the finger; a touch screen's touches arrive as
    // mouse events too, so they are not counted twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no display");
    // Set only after a successful start, so the destructor's SDL_QuitSubSystem pairs with it.
    win->videoStarted_ = true;
    // Without a display SDL falls back to drivers that show nothing; that is
    // no window, unless asked for by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    // The driver counts if the variable names that same driver, in any letter case; naming a
    // different one does not help.
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(wanted && SDL_strcasecmp(wanted, driver) == 0)) {
        if (error) *error = "no display (DISPLAY or WAYLAND_DISPLAY is not set or not reachable)";
        return nullptr;
    }

    // The display's usable area (without panels and docks).
    SDL_Rect usable{0, 0, 0, 0};
    // If both queries fail, the zero size means no limit to fitToDisplay, and the placement step
    // further down is skipped.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) {
        usable = SDL_Rect{0, 0, 0, 0};
    }
    const Size available(static_cast<float>(usable.w), static_cast<float>(usable.h));
    const Size size = fitToDisplay(frame, available);
    // The window stays hidden until its minimum size is set.
    win->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    static_cast<int>(size.width), static_cast<int>(size.height),
                                    SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!win->window_) return fail("cannot open a window");
    // The minimum keeps the frame's shape too: a 480 × 960 frame gets scale 120 / 960 = 0.125, so
    // 60 × 120.
    const Size smallest = fitToDisplay(frame, Size(kMinimumWindowSide, kMinimumWindowSide));
    SDL_SetWindowMinimumSize(win->window_, static_cast<int>(smallest.width),
                             static_cast<int>(smallest.height));
    SDL_ShowWindow(win->window_);
    if (usable.w > 0 && usable.h > 0) {
        // Inside the usable area with room for the window manager's frame
        // (known once the window is shown; assumed for a title bar when it is
        // not reported), centred there.
        int top = 0, left = 0, bottom = 0, right = 0;
        // Borders that add up to no height count as not reported.
        if (SDL_GetWindowBordersSize(win->window_, &top, &left, &bottom, &right) != 0 || top + bottom == 0) {
            top = kDisplayMargin;
            bottom = left = right = 0;
        }
        // Fits the frame a second time, now without the borders. With a usable area of 1000 × 848
        // and no reported border, 1000 × 800 is left, and a 400 × 1600 frame gets 200 × 800.
        const Size inner = fitToDisplay(frame, Size(available.width - static_cast<float>(left + right),
                                                    available.height - static_cast<float>(top + bottom)));
        const int w = static_cast<int>(inner.width);
        const int h = static_cast<int>(inner.height);
        if (w != static_cast<int>(size.width) || h != static_cast<int>(size.height)) {
            SDL_SetWindowSize(win->window_, w, h);
        }
        // The border sizes are added so that the contents start inside the window manager's frame.
        // The spare room is halved to centre the window, and never taken as negative, which would
        // push it out at the top or left.
        SDL_SetWindowPosition(win->window_, usable.x + left + std::max(0, usable.w - left - right - w) / 2,
                              usable.y + top + std::max(0, usable.h - top - bottom - h) / 2);
    }
    win->renderer_ =
        SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!win->renderer_) win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!win->renderer_) return fail("cannot make a renderer for the window");
    SDL_RendererInfo info;
    // Read from the renderer that was really made; if the query fails, accelerated_ stays false
    // and scaling stays unfiltered.
    if (SDL_GetRendererInfo(win->renderer_, &info) == 0) {
        win->accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    }
    // The drawer creates its texture stores on renderer_, so it comes after it, and updateViewport
    // needs the drawer.
    win->drawer_ = std::make_unique<SdlRenderer>(win->renderer_);
    // Scaled pictures look better filtered; the GPU does it for free.
    win->drawer_->setSmoothScaling(win->accelerated_);
    win->updateViewport();
    return win;
}

// Reverse order of creation: the drawer's textures belong to the renderer, the renderer to the
// window, and both need the video subsystem. The tests cover a window that open gave up on
// halfway.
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

Size RenderWindow::getWindowSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

void RenderWindow::setWindowSize(int width, int height) {
    if (window_) SDL_SetWindowSize(window_, width, height);
}

Rect RenderWindow::getFramePixels() const {
    return letterbox(view_->getFrameSize(), getOutputSize());
}

unsigned RenderWindow::getWindowId() const {
    return window_ ? SDL_GetWindowID(window_) : 0;
}

// Runs before each drawing, so a new window size takes effect with the next frame. If there is no
// area to draw in, the drawer keeps its previous viewport.
void RenderWindow::updateViewport() {
    // The view's viewport is in frame pixels from the bottom-left; the frame
    // is drawn letter-boxed into the output, which may have more pixels than
    // the window (a high-density display) and any size the player gives it.
    const Size frame = view_->getFrameSize();
    const Rect box = getFramePixels();
    if (frame.width <= 0 || frame.height <= 0 || box.size.width <= 0 || box.size.height <= 0) return;
    const float s = box.size.width / frame.width;
    const Rect& vp = view_->getViewPortRect();
    // Turns the bottom-left origin into a top-left one: in a frame 800 high, a viewport at y = 50
    // with height 600 starts 800 − 50 − 600 = 150 below the top.
    const Rect pixels(box.origin.x + vp.origin.x * s,
                      box.origin.y + (frame.height - vp.origin.y - vp.size.height) * s, vp.size.width * s,
                      vp.size.height * s);
    drawer_->setViewport(view_->getDesignResolutionSize(), pixels);
}

// Writes the point even when it returns false, which moves and releases rely on. With a 500 × 400
// window, a 1000 × 800 output and a 400 × 800 frame, window x = 200 is output x = 400, and less
// the 300 of the left bar that is frame x = 100.
bool RenderWindow::toFrame(int windowX, int windowY, Vec2* framePoint) const {
    const Size window = getWindowSize();
    const Size out = getOutputSize();
    const Size frame = view_->getFrameSize();
    const Rect box = letterbox(frame, out);
    // Without a letterbox there is nothing to map through, so the window point is passed on as it
    // is and counts as on the frame.
    if (window.width <= 0 || window.height <= 0 || box.size.width <= 0 || box.size.height <= 0) {
        *framePoint = Vec2(static_cast<float>(windowX), static_cast<float>(windowY));
        return true;
    }
    // Window coordinates to output pixels, then through the letterbox.
    const float ox = static_cast<float>(windowX) * out.width / window.width;
    const float oy = static_cast<float>(windowY) * out.height / window.height;
    *framePoint = Vec2((ox - box.origin.x) * frame.width / box.size.width,
                       (oy - box.origin.y) * frame.height / box.size.height);
    return framePoint->x >= 0 && framePoint->x <= frame.width && framePoint->y >= 0 &&
           framePoint->y <= frame.height;
}

Vec2 RenderWindow::toDesign(const Vec2& framePoint) const {
    // A finger cannot leave the phone's screen: beyond its edge it stays on it.
    const Size frame = view_->getFrameSize();
    const Vec2 onScreen(std::clamp(framePoint.x, 0.0f, frame.width),
                        std::clamp(framePoint.y, 0.0f, frame.height));
    return view_->convertFramePointToDesign(onScreen);
}

// The handler hears only of changes in the combined state: minimizing and then losing the focus
// calls it once with false, and it takes both coming back to call it with true.
void RenderWindow::setActive(bool minimized, bool unfocused, const Handlers& h) {
    const bool wasActive = isActive();
    minimized_ = minimized;
    unfocused_ = unfocused;
    if (isActive() == wasActive) return;
    // A finger does not stay down while the app is away.
    if (!isActive()) fingerDown_ = false;
    // No touchUp goes with the cleared finger; a button release that comes later is ignored,
    // because fingerDown_ is already false.
    if (h.activeChanged) h.activeChanged(isActive());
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
            case SDL_DROPFILE:
                if (e.drop.file != nullptr) {
                    // The receiver of a drop event owns SDL's string, so the path is copied before
                    // it is freed and the handler gets the copy.
                    const std::string path = e.drop.file;
                    SDL_free(e.drop.file);
                    if (h.fileDropped) h.fileDropped(path);
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != id) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        // A close press after an earlier close or quit request is not reported
                        // again.
                        if (!closeRequested_ && h.closeRequested) h.closeRequested();
                        closeRequested_ = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        setActive(true, unfocused_, h);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        // The focus flag is passed on unchanged, so a restored window stays
                        // inactive until it also has the focus.
                        setActive(false, unfocused_, h);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        setActive(minimized_, true, h);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        setActive(minimized_, false, h);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN: {
                // One finger only: a second press before the release is dropped.
                if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT || fingerDown_) break;
                Vec2 frame;
                // A press on a bar beside the screen is no touch.
                if (!toFrame(e.button.x, e.button.y, &frame)) break;
                fingerDown_ = true;
                if (h.touchDown) h.touchDown(toDesign(frame));
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.windowID != id || !fingerDown_) break;
                Vec2 frame;
                // The result is ignored on purpose: a drag may leave the frame, and toDesign pulls
                // the point back to its edge.
                toFrame(e.motion.x, e.motion.y, &frame);
                if (h.touchMove) h.touchMove(toDesign(frame));
                break;
            }
            case SDL_MOUSEBUTTONUP: {
                if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT || !fingerDown_) break;
                // The release counts wherever it happens, even on a bar, so that a touch that
                // began also ends.
                fingerDown_ = false;
                Vec2 frame;
                toFrame(e.button.x, e.button.y, &frame);
                if (h.touchUp) h.touchUp(toDesign(frame));
                break;
            }
            case SDL_KEYDOWN: {
                // Auto-repeat is dropped, so a held key is reported once.
                if (e.key.windowID != id || e.key.repeat) break;
                const SDL_Keycode k = e.key.keysym.sym;
                if (k == SDLK_BACKSPACE || k == SDLK_AC_BACK) {
                    if (h.keyPressed) h.keyPressed(KeyCode::BACK);
                } else if (k == SDLK_MENU || k == SDLK_APPLICATION) {
                    if (h.keyPressed) h.keyPressed(KeyCode::MENU);
                } else if (k == SDLK_ESCAPE || k == SDLK_p) {
                    if (h.homePressed) h.homePressed();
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

// Follows the same steps as render up to the presenting. On failure a non-null out is left as an
// empty image.
bool RenderWindow::renderToImage(Scene* scene, Image* out) {
    if (!out) return false;
    updateViewport();
    drawer_->render(scene);
    const Size size = getOutputSize();
    out->width = static_cast<int>(size.width);
    out->height = static_cast<int>(size.height);
    // Four bytes a pixel, rows without padding. The sides are widened before multiplying, so a
    // large image does not overflow int.
    out->rgba.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 4, 0);
    if (out->width <= 0 || out->height <= 0 ||
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->rgba.data(), out->width * 4) !=
            0) {
        *out = Image();
        return false;
    }
    // RGBA32 puts alpha in the fourth byte on any byte order. Blending may have left other values
    // there, so the image is made opaque.
    for (size_t i = 3; i < out->rgba.size(); i += 4) out->rgba[i] = 255;
    return true;
}

}  // namespace engine

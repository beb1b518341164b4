/*
 * Draws scenes into an SDL surface in memory and reads the result back as an Image or a PNG file.
 * create builds a chain in which each part uses the one before: the surface, the software renderer
 * bound to it, then the SdlRenderer that render forwards to. capture copies the current target, so
 * render has to come first for a scene to appear in it.
 */
#include "engine/render/OffscreenRenderer.h"

#include <SDL.h>

#include <cmath>

#include "engine/base/Rect.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/SdlRenderer.h"

namespace engine {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(const Size& designSize, std::string* error) {
    const long w = std::lround(designSize.width);
    const long h = std::lround(designSize.height);
    // 16384² is far beyond any screen and keeps the byte count within int.
    if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) {
        if (error) *error = "the picture size must be 1 to 16384 pixels each way";
        return nullptr;
    }
    // From here on an early return destroys r, and its destructor releases whatever had been made
    // by then.
    std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer());
    r->designSize_ = designSize;
    r->width_ = static_cast<int>(w);
    r->height_ = static_cast<int>(h);
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, r->width_, r->height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->surface_) {
        if (error) *error = std::string("cannot make the off-screen picture: ") + SDL_GetError();
        return nullptr;
    }
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) {
        if (error) *error = std::string("cannot make the software renderer: ") + SDL_GetError();
        return nullptr;
    }
    r->drawer_ = std::make_unique<SdlRenderer>(r->renderer_);
    r->drawer_->setTargetSurface(r->surface_);
    // The design size goes in unrounded while the rectangle uses whole pixels: a width of 100.5 is
    // mapped onto 101 pixels.
    r->drawer_->setViewport(designSize,
                            Rect(0, 0, static_cast<float>(r->width_), static_cast<float>(r->height_)));
    return r;
}

OffscreenRenderer::~OffscreenRenderer() {
    // Reverse order of creation: the drawer goes while its renderer still exists, and the renderer
    // before the surface it draws into.
    drawer_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenRenderer::render(Scene* scene) {
    drawer_->render(scene);
    // SDL may hold draw commands in a batch; flushing carries them out, so surface_ has the
    // finished picture when this returns.
    SDL_RenderFlush(renderer_);
}

bool OffscreenRenderer::capture(Image* out) const {
    if (!out) return false;
    out->width = width_;
    out->height = height_;
    out->rgba.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    // RGBA32 names the byte order R, G, B, A on any endianness, as Image stores it; SDL converts
    // from the surface's ARGB8888.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->rgba.data(), width_ * 4) != 0) {
        *out = Image();
        return false;
    }
    // The screen is opaque whatever the blending left in the alpha channel.
    for (size_t i = 3; i < out->rgba.size(); i += 4) out->rgba[i] = 255;
    return true;
}

bool OffscreenRenderer::writePng(const std::string& path, std::string* error) const {
    Image image;
    if (!capture(&image)) {
        if (error) *error = std::string("cannot read the picture back: ") + SDL_GetError();
        return false;
    }
    return ImageCodec::writePng(image, path, error);
}

}  // namespace engine

// Off-screen drawing with SDL's software renderer into a picture in memory:
// needs no display, so it serves headless screenshots and tests. The target
// is the design size in pixels (one pixel per point); each renderer keeps its
// own textures and text, so repeated renders decode every picture once.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Size.h"
#include "engine/render/Image.h"
#include "engine/runtime/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class SdlRenderer;

class OffscreenRenderer : public Renderer {
public:
    // Null (with *error) for a size below one pixel or when SDL cannot make
    // the target.
    static std::unique_ptr<OffscreenRenderer> create(const Size& designSize, std::string* error);
    ~OffscreenRenderer() override;
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // Clears to black and draws the scene into the target.
    void render(Scene* scene) override;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const Size& getDesignSize() const { return designSize_; }

    // The target as drawn by the last render (opaque RGBA, rows from the top).
    bool capture(Image* out) const;
    // capture() written as a PNG file. False with *error on failure.
    bool writePng(const std::string& path, std::string* error) const;

    SdlRenderer& getSdlRenderer() { return *drawer_; }

private:
    OffscreenRenderer() = default;

    Size designSize_;
    int width_ = 0;
    int height_ = 0;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> drawer_;
};

}  // namespace engine

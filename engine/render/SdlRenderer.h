// Draws a scene with an SDL renderer (a window's or an off-screen one): the
// nodes in draw order (DrawOrder), each with its full world transform,
// opacity, colour and blend function, mapped from design points into a
// viewport of the output.
//
// What is drawn: sprites (whole pictures and atlas frames, rotated and
// trimmed frames included), nine-slice sprites, bar progress timers, layer
// colours, TrueType labels (each line's runs of one face rendered with
// SDL_ttf and cached, placed where the label measured them), bitmap-font
// labels, particle systems, armatures (their bone displays are child
// sprites) and the 3D model node (its texture on its card, turned by its x
// and y rotation). Clipping nodes clip their children to the stencil's
// bounding box and scroll views to their view rectangle; an inverted
// clipping node draws its children unclipped.
//
// Speed: a quad whose transform keeps it axis-aligned is drawn as a
// rectangle copy, which SDL's software renderer blits fast (on a surface
// this renderer is told of, unscaled untinted blends are done here, the
// same bit for bit, several pixels at a time: PixelBlit); only turned
// quads go through SDL_RenderGeometry, or, when the renderer is told the
// surface it draws on, are rasterized straight into that surface's pixels
// the way SDL's software renderer draws them (TriangleRasterizer; SDL's
// software triangles walk their whole extent, off screen included, and go
// wrong on very large ones). On a software renderer, large scaled
// pieces drawn with blending are stretched once and then blended unscaled
// (StretchCache).
//
// The renderer keeps its own textures and text lines (one set per output).
// Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/BlendFunc.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/render/TextureStore.h"
#include "engine/runtime/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Vertex;

namespace engine {

class Node;
class StretchCache;
class TextCache;

class SdlRenderer : public Renderer {
public:
    // What the last render drew, by kind of SDL call.
    struct Stats {
        size_t nodes = 0;     // nodes visited (visible ones)
        size_t copies = 0;    // axis-aligned picture copies
        size_t geometry = 0;  // turned or sheared quads
        size_t fills = 0;     // axis-aligned colour fills
    };

    // Draws on `target` (not owned; it must outlive this renderer).
    explicit SdlRenderer(SDL_Renderer* target);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // The design area of `designSize` points fills `pixels` of the output
    // (origin top-left, y down); everything is clipped to it.
    void setViewport(const Size& designSize, const Rect& pixels);
    const Rect& getViewportPixels() const { return viewport_; }

    // Clears the whole output to black and draws the scene (nothing more for
    // null). Does not present.
    void render(Scene* scene) override;

    // The ARGB8888 surface a software target renders into (not owned; null
    // to stop): turned quads are then drawn into its pixels directly. Other
    // formats are ignored.
    void setTargetSurface(SDL_Surface* surface);

    // Linear filtering of scaled pictures (off by default: nearest pixels are
    // faster on the software renderer).
    void setSmoothScaling(bool smooth);

    const Stats& getStats() const { return stats_; }
    TextureStore& getTextureStore() { return *textures_; }
    TextCache& getTextCache() { return *texts_; }
    // Null unless the target is a software renderer.
    StretchCache* getStretchCache() { return stretches_.get(); }

private:
    struct Clip {
        const Node* node;
        bool hasRect;
        Rect pixels;
    };
    struct DrawColor {
        uint8_t r, g, b, a;
    };

    void collectClips();
    bool clipFor(const Node* node, Rect* out) const;
    void applyClip(const Rect& pixels);
    void drawNode(Node* node);

    // One quad: corners TL, TR, BL, BR in the node's space, texture
    // coordinates in texels (no texture: a colour fill). `rect` says the
    // corners form an axis-aligned rectangle in node space.
    void drawQuad(const TextureStore::Entry* texture, const Vec2 pos[4], const Vec2 uv[4], bool rect,
                  const AffineTransform& toPixels, DrawColor color, const BlendFunc& blend);
    void drawRect(const TextureStore::Entry* texture, const Rect& local, const Vec2 uv[4],
                  const AffineTransform& toPixels, DrawColor color, const BlendFunc& blend);

    // Draws the triangles of SDL_RenderGeometry's call into surface_; false
    // when it cannot (no surface, or no texels for the texture).
    bool rasterize(const TextureStore::Entry* texture, const SDL_Vertex* vertices, const int* indices,
                   int indexCount, DrawColor color, int sdlBlendMode);

    // Blends w × h pixels of an ARGB8888 picture (rows of `pitch`) from
    // (sx, sy) onto surface_ at (dx, dy), unscaled and untinted; false when
    // there is no surface.
    bool blitBlend(const uint32_t* pixels, int pitch, int width, int height, int sx, int sy, int dx, int dy,
                   int w, int h);

    SDL_Renderer* target_;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<TextureStore> textures_;
    std::unique_ptr<TextCache> texts_;
    std::unique_ptr<StretchCache> stretches_;  // software renderers only
    Size designSize_;
    Rect viewport_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    AffineTransform worldToPixels_;
    Stats stats_;
    std::vector<Node*> order_;
    std::vector<Clip> clips_;
    Rect currentClip_;
    bool clipSet_ = false;
};

}  // namespace engine

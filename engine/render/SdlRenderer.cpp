/*
 * Draws a scene through an SDL renderer: render clears the target, collects the nodes in draw
 * order, works out the clip rectangles among them and hands each visible node to drawNode. There a
 * node becomes quads in its own space, textured or plain, which drawQuad maps to output pixels and
 * issues as fills, copies or triangles. With a software renderer, large stretched copies come from
 * a cache; with a known target surface, some blends and the triangles are written into its memory,
 * after flushing what SDL has queued. Until setViewport has given a non-empty area, a frame is
 * just black. The remembered clip rectangle is shared by SDL's drawing and the direct writes, so
 * both cut alike.
 */
#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/assets/SpriteFrame.h"
#include "engine/base/Color4B.h"
#include "engine/render/PixelBlit.h"
#include "engine/render/StretchCache.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextureStore.h"
#include "engine/render/TriangleRasterizer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawOrder.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Model3D.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TrueTypeFont.h"

namespace engine {
namespace {

// GL blend factors beyond the ones BlendFunc names.
constexpr uint32_t kOneMinusSrcColor = 0x0301;
constexpr uint32_t kDstColor = 0x0306;

// The first match wins, so the order matters: a target factor of ONE means additive whatever the
// source factor is.
SDL_BlendMode toSdlBlend(const BlendFunc& f) {
    if (f.dst == BlendFunc::ONE) return SDL_BLENDMODE_ADD;  // light adds up
    if (f.src == BlendFunc::ONE && f.dst == BlendFunc::ZERO) return SDL_BLENDMODE_NONE;
    if (f.src == kDstColor && f.dst == BlendFunc::ZERO) return SDL_BLENDMODE_MOD;
    if (f.src == kDstColor && f.dst == BlendFunc::ONE_MINUS_SRC_ALPHA) return SDL_BLENDMODE_MUL;
    if (f.src == BlendFunc::ONE && f.dst == kOneMinusSrcColor) return SDL_BLENDMODE_ADD;  // screen
    // Pictures are kept with straight alpha, so the premultiplied form and
    // everything else blend as normal alpha.
    return SDL_BLENDMODE_BLEND;
}

// Scaled pieces from this many drawn pixels up go through the stretch cache.
constexpr int kMinStretchArea = 4096;

// Multiplies two channels in 0…255 where 255 stands for 1; adding 127 rounds to nearest. 255
// leaves the other value exactly as it is: (255 · 200 + 127) / 255 = 200.
uint8_t mul8(int a, int b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

bool nearlyZero(float v, float scale) {
    return std::fabs(v) <= 1e-5f * scale;
}

// The tolerance grows with the matrix's own scale: with a = d = 2 the off-diagonal terms may reach
// about 4e-5. A quarter turn has a and d near 0 and large b and c, so it does not pass. The small
// constant keeps the tolerance above 0.
bool isAxisAligned(const AffineTransform& m) {
    const float s = std::fabs(m.a) + std::fabs(m.d) + 1e-6f;
    return nearlyZero(m.b, s) && nearlyZero(m.c, s);
}

// Corners TL, TR, BL, BR of a rectangle in node space (y up).
void rectCorners(const Rect& r, Vec2 out[4]) {
    // Corner arrays in this code share this order, so 0 and 3 are opposite corners; drawQuad
    // builds its rectangle from those two.
    out[0] = Vec2(r.getMinX(), r.getMaxY());
    out[1] = Vec2(r.getMaxX(), r.getMaxY());
    out[2] = Vec2(r.getMinX(), r.getMinY());
    out[3] = Vec2(r.getMaxX(), r.getMinY());
}

// Texel corners TL, TR, BL, BR of a picture region (origin top-left). A
// rotated region holds the picture turned 90° clockwise: the picture's
// top-left lies at the region's top-right.
void regionCorners(const Rect& region, bool rotated, Vec2 out[4]) {
    const float x0 = region.getMinX(), x1 = region.getMaxX();
    const float y0 = region.getMinY(), y1 = region.getMaxY();
    if (!rotated) {
        out[0] = Vec2(x0, y0);
        out[1] = Vec2(x1, y0);
        out[2] = Vec2(x0, y1);
        out[3] = Vec2(x1, y1);
    } else {
        // A region 30 wide and 50 high at (0, 0) gives TL (30, 0), TR (30, 50), BL (0, 0) and BR
        // (0, 50): the picture's top edge, 50 texels long, runs down the region's right side.
        out[0] = Vec2(x1, y0);
        out[1] = Vec2(x1, y1);
        out[2] = Vec2(x0, y0);
        out[3] = Vec2(x0, y1);
    }
}

// Swaps texture corners and leaves the quad's position alone. The corners are named after the
// picture, so this also holds for a rotated region.
void flipCorners(bool flipX, bool flipY, Vec2 uv[4]) {
    if (flipX) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (flipY) {
        std::swap(uv[0], uv[2]);
        std::swap(uv[1], uv[3]);
    }
}

// Cuts a rectangle quad down to `keep` (node space), moving the texture
// coordinates with it. False when nothing is left.
bool cropQuad(Rect* quad, Vec2 uv[4], const Rect& keep) {
    const float x0 = std::max(quad->getMinX(), keep.getMinX());
    const float x1 = std::min(quad->getMaxX(), keep.getMaxX());
    const float y0 = std::max(quad->getMinY(), keep.getMinY());
    const float y1 = std::min(quad->getMaxY(), keep.getMaxY());
    // Also rejects an empty quad, whose sides are divisors below.
    if (x1 <= x0 || y1 <= y0 || quad->size.width <= 0 || quad->size.height <= 0) return false;
    // Copied because uv is overwritten below. Three corners are enough, as the fourth follows from
    // them.
    const Vec2 tl = uv[0], tr = uv[1], bl = uv[2];
    // uv(fx, fy) = tl + fx·(tr − tl) + fy·(bl − tl), fy measured from the top.
    auto at = [&](float x, float y) {
        const float fx = (x - quad->getMinX()) / quad->size.width;
        const float fy = (quad->getMaxY() - y) / quad->size.height;
        return Vec2(tl.x + fx * (tr.x - tl.x) + fy * (bl.x - tl.x),
                    tl.y + fx * (tr.y - tl.y) + fy * (bl.y - tl.y));
    };
    // For example, a quad 100 wide from x = 0 that shows texels 0 to 50, cut to x = 20…60, has
    // fractions 0.2 and 0.6 and so keeps texels 10 to 30.
    const Vec2 ntl = at(x0, y1), ntr = at(x1, y1), nbl = at(x0, y0), nbr = at(x1, y0);
    uv[0] = ntl;
    uv[1] = ntr;
    uv[2] = nbl;
    uv[3] = nbr;
    *quad = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX());
    const float x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y0 = std::max(a.getMinY(), b.getMinY());
    const float y1 = std::min(a.getMaxY(), b.getMaxY());
    // No overlap gives a zero size, never a negative one, so cutting it again with another clip
    // still leaves it empty.
    if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// The size a sprite's picture stands for before trimming: a named atlas
// frame knows it, any other picture is its texture rectangle.
Size untrimmedSize(const Sprite* sprite) {
    // The frame is trusted only while the sprite still shows it.
    SpriteFrame* frame = sprite->getSpriteFrame();
    if (frame && !frame->getName().empty() && sprite->isFrameDisplayed(frame))
        return frame->getOriginalSize();
    return sprite->getTextureRect().size;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* target)
    : target_(target),
      textures_(std::make_unique<TextureStore>(target)),
      texts_(std::make_unique<TextCache>(target)) {
    SDL_RendererInfo info;
    // Null stretches_ is how the rest of the code knows that stretching is left to SDL; if the
    // query fails it stays null too.
    if (SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        stretches_ = std::make_unique<StretchCache>(target);
    }
}

SdlRenderer::~SdlRenderer() {
    // Textures go before the SDL renderer they belong to (its owner destroys
    // it after this object).
    stretches_.reset();
    texts_.reset();
    textures_.reset();
}

// A design of 480 × 320 on 960 × 640 pixels at (0, 100) has scale 2: the design's bottom-left (0,
// 0) lands at pixel (0, 740) and its top-left (0, 320) at (0, 100).
void SdlRenderer::setViewport(const Size& designSize, const Rect& pixels) {
    designSize_ = designSize;
    viewport_ = pixels;
    // An empty design size would divide by zero, so the scale falls back to 1.
    scaleX_ = designSize.width > 0 ? pixels.size.width / designSize.width : 1.0f;
    scaleY_ = designSize.height > 0 ? pixels.size.height / designSize.height : 1.0f;
    // Design points (y up) to output pixels (y down) inside the viewport.
    worldToPixels_ = AffineTransform(scaleX_, 0, 0, -scaleY_, pixels.origin.x,
                                     pixels.origin.y + designSize.height * scaleY_);
}

// The surface must be the one the SDL renderer draws to, and must stay alive until another is set,
// since only the pointer is kept. With null or another pixel format the drawing goes through SDL
// alone.
void SdlRenderer::setTargetSurface(SDL_Surface* surface) {
    surface_ =
        surface && surface->format && surface->format->format == SDL_PIXELFORMAT_ARGB8888 ? surface : nullptr;
    // Pictures drawn here need their pixels in memory.
    textures_->setKeepTexels(surface_ != nullptr);
    if (stretches_) stretches_->setKeepPixels(surface_ != nullptr);
}

// Returns false with nothing blended, so the caller can draw the same piece through SDL. True
// means the piece is dealt with, even if the clip left none of it. The pitch is in pixels, not
// bytes.
bool SdlRenderer::blitBlend(const uint32_t* pixels, int pitch, int width, int height, int sx, int sy, int dx,
                            int dy, int w, int h) {
    if (!surface_ || !pixels) return false;
    SDL_RenderFlush(target_);  // what SDL has queued lands first
    const bool lock = SDL_MUSTLOCK(surface_);
    if (lock && SDL_LockSurface(surface_) != 0) return false;
    PixelBlit::Pixels out{static_cast<uint32_t*>(surface_->pixels), surface_->w, surface_->h,
                          surface_->pitch / 4};
    // The cast is needed because one struct serves both sides; blend only reads from its source.
    PixelBlit::Pixels in{const_cast<uint32_t*>(pixels), width, height, pitch};
    int cx0 = 0, cy0 = 0, cx1 = out.width, cy1 = out.height;
    // SDL's clip does not act on direct writes, so the same rectangle is applied here by hand.
    if (clipSet_) {
        cx0 = static_cast<int>(currentClip_.getMinX());
        cy0 = static_cast<int>(currentClip_.getMinY());
        cx1 = static_cast<int>(currentClip_.getMaxX());
        cy1 = static_cast<int>(currentClip_.getMaxY());
    }
    PixelBlit::blend(out, cx0, cy0, cx1, cy1, in, sx, sy, dx, dy, w, h);
    if (lock) SDL_UnlockSurface(surface_);
    return true;
}

// Like blitBlend, returns false before any triangle is drawn, so that drawQuad can fall back to
// SDL_RenderGeometry. A null entry, or one without a texture, means plain colour.
bool SdlRenderer::rasterize(const TextureStore::Entry* e, const SDL_Vertex* v, const int* indices,
                            int indexCount, DrawColor color, int sdlBlendMode) {
    if (!surface_) return false;
    TriangleRasterizer::Texture texture;
    if (e && e->texture) {
        const std::vector<uint32_t>* texels = textures_->texels(*e);
        // Without the picture's texels in memory there is nothing to sample, and SDL has to draw
        // it.
        if (!texels) return false;
        texture.pixels = texels->data();
        texture.width = e->width;
        texture.height = e->height;
    }
    TriangleRasterizer::Blend blend = TriangleRasterizer::Blend::Blend;
    switch (sdlBlendMode) {
        case SDL_BLENDMODE_NONE:
            blend = TriangleRasterizer::Blend::None;
            break;
        case SDL_BLENDMODE_ADD:
            blend = TriangleRasterizer::Blend::Add;
            break;
        case SDL_BLENDMODE_MOD:
            blend = TriangleRasterizer::Blend::Mod;
            break;
        case SDL_BLENDMODE_MUL:
            blend = TriangleRasterizer::Blend::Mul;
            break;
        // The remaining modes keep the normal alpha blend set above.
        default:
            break;
    }
    // What SDL has queued lands first, so the triangles go over it.
    SDL_RenderFlush(target_);
    const bool lock = SDL_MUSTLOCK(surface_);
    if (lock && SDL_LockSurface(surface_) != 0) return false;
    TriangleRasterizer::Target out;
    out.pixels = static_cast<uint32_t*>(surface_->pixels);
    out.width = surface_->w;
    out.height = surface_->h;
    // SDL's pitch is in bytes; the pixels here are 4 bytes each.
    out.pitch = surface_->pitch / 4;
    out.clipX1 = out.width;
    out.clipY1 = out.height;
    if (clipSet_) {
        out.clipX0 = static_cast<int>(currentClip_.getMinX());
        out.clipY0 = static_cast<int>(currentClip_.getMinY());
        out.clipX1 = static_cast<int>(currentClip_.getMaxX());
        out.clipY1 = static_cast<int>(currentClip_.getMaxY());
    }
    const TriangleRasterizer::Texture* tex = e && e->texture ? &texture : nullptr;
    // Takes three indices at a time; an incomplete group at the end is ignored.
    for (int i = 0; i + 2 < indexCount; i += 3) {
        // As SDL's software renderer takes them: corners on whole pixels,
        // texture coordinates on the grid of (size − 1) whole texels.
        Vec2 pos[3], uv[3];
        for (int k = 0; k < 3; ++k) {
            const SDL_Vertex& p = v[indices[i + k]];
            pos[k] = Vec2(std::floor(p.position.x), std::floor(p.position.y));
            if (tex) {
                // In a texture 64 wide, coordinate 0.5 becomes floor(0.5 · 63) = 31, and 1.0
                // becomes 63, the last texel.
                uv[k] = Vec2(std::floor(p.tex_coord.x * static_cast<float>(texture.width - 1)),
                             std::floor(p.tex_coord.y * static_cast<float>(texture.height - 1)));
            }
        }
        // One colour serves the whole triangle; the colours stored in the vertices are not read.
        TriangleRasterizer::drawTriangle(out, tex, pos, uv, {color.r, color.g, color.b, color.a}, blend);
    }
    if (lock) SDL_UnlockSurface(surface_);
    return true;
}

void SdlRenderer::setSmoothScaling(bool smooth) {
    textures_->setSmoothScaling(smooth);
}

// Clears to opaque black even without a scene. clipSet_ is reset together with SDL's clip, at the
// start and at the end; if it stayed true, applyClip could skip a rectangle that SDL no longer
// has.
void SdlRenderer::render(Scene* scene) {
    stats_ = Stats();
    SDL_RenderSetClipRect(target_, nullptr);
    clipSet_ = false;
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target_, 0, 0, 0, 255);
    SDL_RenderClear(target_);
    if (scene && viewport_.size.width > 0 && viewport_.size.height > 0) {
        order_.clear();
        DrawOrder::collect(scene, &order_, true);
        // Needs order_ filled, and must run before the first clipFor, which looks up ancestors in
        // clips_.
        collectClips();
        for (Node* node : order_) {
            ++stats_.nodes;
            Rect clip;
            // A node that is clipped away entirely still counts in stats_.nodes.
            if (!clipFor(node, &clip)) continue;
            applyClip(clip);
            drawNode(node);
        }
        SDL_RenderSetClipRect(target_, nullptr);
        clipSet_ = false;
    }
    // The caches are told of the frame's end even when no node was drawn.
    texts_->endFrame();
    if (stretches_) stretches_->endFrame();
}

// Turns each clipping node's area into output pixels once a frame, so clipFor does not transform
// it again for every descendant.
void SdlRenderer::collectClips() {
    clips_.clear();
    for (Node* node : order_) {
        if (auto* clipping = dynamic_cast<ClippingNode*>(node)) {
            // Without a stencil, or with an inverted one, no clip is recorded and the children are
            // drawn uncut by this node.
            if (!clipping->getStencil() || clipping->isInverted()) continue;
            Rect world;
            const bool hasArea = clipping->getStencilWorldRect(&world);
            // A stencil without area lets nothing through.
            clips_.push_back({node, hasArea, hasArea ? worldToPixels_.applyToRect(world) : Rect()});
        } else if (auto* scroll = dynamic_cast<ScrollView*>(node)) {
            if (!scroll->isClippingToBounds()) continue;
            clips_.push_back({node, true, worldToPixels_.applyToRect(scroll->getViewRect())});
        }
    }
}

// Starts from the viewport and cuts it with each clipping ancestor, so nested clips add up. The
// walk begins at the parent: a node's own clip holds for its children, not for itself. False means
// that nothing of the node can show.
bool SdlRenderer::clipFor(const Node* node, Rect* out) const {
    Rect clip = viewport_;
    if (!clips_.empty()) {
        for (const Node* p = node->getParent(); p; p = p->getParent()) {
            for (const Clip& c : clips_) {
                if (c.node != p) continue;
                if (!c.hasRect) return false;
                clip = intersect(clip, c.pixels);
            }
        }
    }
    // Whole pixels: a clip edge inside a pixel keeps that pixel.
    const float x0 = std::floor(clip.getMinX() + 0.5f), x1 = std::floor(clip.getMaxX() + 0.5f);
    const float y0 = std::floor(clip.getMinY() + 0.5f), y1 = std::floor(clip.getMaxY() + 0.5f);
    // Rounding can close a thin clip: edges at 10.1 and 10.4 both become 10, and the node is
    // skipped.
    if (x1 <= x0 || y1 <= y0) return false;
    *out = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

// Neighbours in draw order often share a clip, so an unchanged one is not sent again. blitBlend
// and rasterize read currentClip_, so it must change together with SDL's clip. The edges are whole
// numbers from clipFor, so the casts lose nothing.
void SdlRenderer::applyClip(const Rect& pixels) {
    if (clipSet_ && pixels == currentClip_) return;
    const SDL_Rect r{static_cast<int>(pixels.origin.x), static_cast<int>(pixels.origin.y),
                     static_cast<int>(pixels.size.width), static_cast<int>(pixels.size.height)};
    SDL_RenderSetClipRect(target_, &r);
    currentClip_ = pixels;
    clipSet_ = true;
}

// Corners are in node space and texture coordinates in texels, both ordered TL, TR, BL, BR. rect
// is the caller's word that pos is an upright rectangle. If the transform and the texture corners
// are upright too, the quad becomes a fill or a copy on whole pixels, else triangles.
void SdlRenderer::drawQuad(const TextureStore::Entry* e, const Vec2 pos[4], const Vec2 uv[4], bool rect,
                           const AffineTransform& m, DrawColor color, const BlendFunc& blend) {
    if (color.a == 0) return;
    SDL_Texture* tex = e ? e->texture : nullptr;
    const int texW = e ? e->width : 0;
    const int texH = e ? e->height : 0;
    SDL_BlendMode mode = toSdlBlend(blend);
    // An opaque picture drawn fully opaque with normal blending is a plain
    // copy, which the software renderer does much faster.
    const bool solid = (tex ? e->opaque : true) && color.a == 255;
    if (solid && mode == SDL_BLENDMODE_BLEND) mode = SDL_BLENDMODE_NONE;

    // A region stored rotated fails this test, as its top corners differ in y, and so takes the
    // triangle path.
    const bool uvRect =
        !tex || (uv[0].y == uv[1].y && uv[2].y == uv[3].y && uv[0].x == uv[2].x && uv[1].x == uv[3].x);
    if (rect && uvRect && isAxisAligned(m)) {
        // Pixel edges rounded one by one, so neighbouring quads (nine-slice
        // pieces) meet without gaps or overlaps.
        Vec2 a = m.applyToPoint(pos[0]);  // top-left corner in node space
        Vec2 b = m.applyToPoint(pos[3]);  // bottom-right
        // Mirroring can come from the transform or from the texture corners. Each toggles its bit,
        // so two mirrorings along the same axis cancel out.
        int flip = SDL_FLIP_NONE;
        if (a.x > b.x) {
            std::swap(a.x, b.x);
            flip ^= SDL_FLIP_HORIZONTAL;
        }
        if (a.y > b.y) {
            std::swap(a.y, b.y);
            flip ^= SDL_FLIP_VERTICAL;
        }
        // Edges at 10.4 and 20.6 become 10 and 21; a neighbour that starts at 20.6 also starts at
        // 21. Rounding the width by itself could not promise that.
        const float x0 = std::floor(a.x + 0.5f), x1 = std::floor(b.x + 0.5f);
        const float y0 = std::floor(a.y + 0.5f), y1 = std::floor(b.y + 0.5f);
        // A piece that rounds to no width or height is not drawn.
        if (x1 <= x0 || y1 <= y0) return;
        const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
        if (!tex) {
            SDL_SetRenderDrawBlendMode(target_, mode);
            SDL_SetRenderDrawColor(target_, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(target_, &dst);
            ++stats_.fills;
            return;
        }
        if (uv[0].x > uv[1].x) flip ^= SDL_FLIP_HORIZONTAL;
        if (uv[0].y > uv[2].y) flip ^= SDL_FLIP_VERTICAL;
        // Sorted, because SDL takes a source rectangle with positive sides; the direction is
        // already kept in flip.
        const float u0 = std::min(uv[0].x, uv[1].x), u1 = std::max(uv[0].x, uv[1].x);
        const float v0 = std::min(uv[0].y, uv[2].y), v1 = std::max(uv[0].y, uv[2].y);
        const int sx0 = static_cast<int>(std::floor(u0 + 0.5f)),
                  sx1 = static_cast<int>(std::floor(u1 + 0.5f));
        const int sy0 = static_cast<int>(std::floor(v0 + 0.5f)),
                  sy1 = static_cast<int>(std::floor(v1 + 0.5f));
        if (sx1 <= sx0 || sy1 <= sy0) return;
        const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
        // Scaled copies are slow on the software renderer: copy a stretched
        // copy unscaled instead (large pieces only; small ones, such as
        // particles of ever-changing size, are cheap anyway).
        const int dw = static_cast<int>(dst.w), dh = static_cast<int>(dst.h);
        // Unscaled untinted blends onto a known surface are done here.
        const bool ownBlend = surface_ && mode == SDL_BLENDMODE_BLEND && flip == SDL_FLIP_NONE &&
                              color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
        const int dx = static_cast<int>(x0), dy = static_cast<int>(y0);
        // The limit counts drawn pixels, not source ones: 64 × 64 = 4096 goes through the cache,
        // 63 × 64 = 4032 does not. e cannot be null here, since tex came from it.
        if (stretches_ && e->stored && (dw != src.w || dh != src.h) && dw * dh >= kMinStretchArea) {
            const uint32_t* pixels = nullptr;
            if (SDL_Texture* stretched =
                    stretches_->get(tex, src.x, src.y, src.w, src.h, dw, dh, ownBlend ? &pixels : nullptr)) {
                // If the pixels are missing or the surface cannot be locked, the stretched texture
                // is drawn by SDL below instead.
                if (pixels && blitBlend(pixels, dw, dw, dh, 0, 0, dx, dy, dw, dh)) {
                    ++stats_.copies;
                    return;
                }
                // The cached picture already has the drawn size, so this copy is unscaled.
                const SDL_Rect whole{0, 0, dw, dh};
                SDL_SetTextureBlendMode(stretched, mode);
                SDL_SetTextureColorMod(stretched, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(stretched, color.a);
                if (flip == SDL_FLIP_NONE) {
                    SDL_RenderCopyF(target_, stretched, &whole, &dst);
                } else {
                    SDL_RenderCopyExF(target_, stretched, &whole, &dst, 0.0, nullptr,
                                      static_cast<SDL_RendererFlip>(flip));
                }
                ++stats_.copies;
                return;
            }
        }
        // The unscaled case reads from the whole texture's texels, so the row pitch is the
        // texture's width and the source position picks the region.
        if (ownBlend && e->stored && dw == src.w && dh == src.h) {
            const std::vector<uint32_t>* texels = textures_->texels(*e);
            if (texels &&
                blitBlend(texels->data(), e->width, e->width, e->height, src.x, src.y, dx, dy, dw, dh)) {
                ++stats_.copies;
                return;
            }
        }
        // SDL keeps blend mode and tint with the texture, and nodes can share one texture, so they
        // are set before each copy; otherwise the last user's tint would show.
        SDL_SetTextureBlendMode(tex, mode);
        SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex, color.a);
        if (flip == SDL_FLIP_NONE) {
            SDL_RenderCopyF(target_, tex, &src, &dst);
        } else {
            SDL_RenderCopyExF(target_, tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        }
        ++stats_.copies;
        return;
    }

    // The general path: four corners and the centre, transformed but not rounded here. Texels
    // become fractions of the texture size, so texel 32 of 64 is 0.5.
    SDL_Vertex v[5];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = m.applyToPoint(pos[i]);
        v[i].position = SDL_FPoint{p.x, p.y};
        v[i].color = SDL_Color{color.r, color.g, color.b, color.a};
        v[i].tex_coord = tex && texW > 0 && texH > 0 ? SDL_FPoint{uv[i].x / static_cast<float>(texW),
                                                                  uv[i].y / static_cast<float>(texH)}
                                                     : SDL_FPoint{0, 0};
    }
    // Skip quads seen edge-on (a model card turned by 90°, a scale of 0).
    const float area = (v[1].position.x - v[0].position.x) * (v[2].position.y - v[0].position.y) -
                       (v[2].position.x - v[0].position.x) * (v[1].position.y - v[0].position.y);
    // The cross product of two sides is the quad's area in pixels. Written as a negated
    // comparison, it also skips a NaN area, for which any comparison is false.
    if (!(std::fabs(area) >= 1e-3f)) return;
    // Four triangles around the centre rather than two: SDL's software
    // renderer turns a two-triangle quad that is axis-aligned on screen into a
    // plain copy and so loses a quarter turn of its texture (a sprite turned
    // by 90°). The quads are parallelograms, so the centre is the mean.
    v[4].position =
        SDL_FPoint{(v[0].position.x + v[3].position.x) * 0.5f, (v[0].position.y + v[3].position.y) * 0.5f};
    v[4].color = v[0].color;
    v[4].tex_coord = SDL_FPoint{(v[0].tex_coord.x + v[3].tex_coord.x) * 0.5f,
                                (v[0].tex_coord.y + v[3].tex_coord.y) * 0.5f};
    // Goes round the centre (4): top, right, bottom and left triangle.
    static const int kIndices[12] = {4, 0, 1, 4, 1, 3, 4, 3, 2, 4, 2, 0};
    // Writes to the surface directly if there is one; otherwise SDL draws the same triangles
    // below.
    if (rasterize(tex ? e : nullptr, v, kIndices, 12, color, mode)) {
        ++stats_.geometry;
        return;
    }
    if (tex) {
        // The vertex colours carry the tint.
        SDL_SetTextureBlendMode(tex, mode);
        // Reset to white because an earlier copy may have left its tint on the texture, which
        // would multiply with the vertex colours.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    } else {
        // Without a texture, SDL takes the blend mode from the renderer's draw state.
        SDL_SetRenderDrawBlendMode(target_, mode);
    }
    SDL_RenderGeometry(target_, tex, v, 5, kIndices, 12);
    ++stats_.geometry;
}

void SdlRenderer::drawRect(const TextureStore::Entry* e, const Rect& local, const Vec2 uv[4],
                           const AffineTransform& m, DrawColor color, const BlendFunc& blend) {
    if (local.size.width <= 0 || local.size.height <= 0) return;
    Vec2 pos[4];
    rectCorners(local, pos);
    drawQuad(e, pos, uv, true, m, color, blend);
}

// The first matching type wins, so a class derived from one tested earlier is drawn as that one. A
// node of no listed type draws nothing itself; its children have their own places in order_. The
// quads are built in node space, and the node's world transform followed by worldToPixels_ puts
// them on the output.
void SdlRenderer::drawNode(Node* node) {
    const uint8_t opacity = node->getOpacity();
    if (opacity == 0) return;
    const Color3B& c = node->getColor();

    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        const TextureStore::Entry& e = textures_->get(sprite->getTexture());
        if (!e.texture) return;
        const Rect& tr = sprite->getTextureRect();
        const Size& cs = sprite->getContentSize();
        const Size u = untrimmedSize(sprite);
        // A content size other than the picture's stretches the picture.
        const float kx = u.width > 0 ? cs.width / u.width : 1.0f;
        const float ky = u.height > 0 ? cs.height / u.height : 1.0f;
        Vec2 offset = sprite->getOffsetPosition();
        // Flipping mirrors the trimmed picture's place as well as its texels, so it turns about
        // the middle of the untrimmed picture.
        if (sprite->isFlippedX()) offset.x = -offset.x;
        if (sprite->isFlippedY()) offset.y = -offset.y;
        const float w = tr.size.width * kx, h = tr.size.height * ky;
        // The offset runs from the content's centre to the trimmed picture's centre. Content 200
        // wide for a picture 100 wide gives kx = 2; a trimmed width of 60 with offset 5 is then
        // drawn 120 wide from 100 + 10 − 60 = 50.
        const Rect quad(cs.width * 0.5f + offset.x * kx - w * 0.5f,
                        cs.height * 0.5f + offset.y * ky - h * 0.5f, w, h);
        Vec2 uv[4];
        const bool rotated = sprite->isTextureRectRotated();
        // The texture rectangle has the picture's upright size, so a rotated one has its sides
        // swapped to get the area in the atlas: 50 × 30 occupies 30 × 50 there.
        regionCorners(rotated ? Rect(tr.origin, Size(tr.size.height, tr.size.width)) : tr, rotated, uv);
        flipCorners(sprite->isFlippedX(), sprite->isFlippedY(), uv);
        const AffineTransform m = worldToPixels_.concat(node->getNodeToWorldTransform());
        drawRect(&e, quad, uv, m, {c.r, c.g, c.b, opacity}, sprite->getBlendFunc());
        return;
    }

    if (auto* layer = dynamic_cast<LayerColor*>(node)) {
        const Size& cs = layer->getContentSize();
        // Left unset: drawQuad reads no texture coordinates when there is no texture.
        Vec2 uv[4];
        const AffineTransform m = worldToPixels_.concat(node->getNodeToWorldTransform());
        drawRect(nullptr, Rect(0, 0, cs.width, cs.height), uv, m, {c.r, c.g, c.b, opacity},
                 BlendFunc::ALPHA_NON_PREMULTIPLIED);
        return;
    }

    if (auto* label = dynamic_cast<Label*>(node)) {
        if (!label->getFont() || label->getFontSize() <= 0) return;
        const Color4B& tc = label->getTextColor();
        // The text's own colour is multiplied by the node's tint, and its alpha by the node's
        // opacity.
        const DrawColor color{mul8(tc.r, c.r), mul8(tc.g, c.g), mul8(tc.b, c.b), mul8(tc.a, opacity)};
        if (color.a == 0) return;
        // Lines are rendered at the output's pixel size, so text stays sharp
        // in a scaled window.
        const float scale = scaleY_ > 0 ? scaleY_ : 1.0f;
        const int px = std::max(1, static_cast<int>(std::lround(label->getFontSize() * scale)));
        // Undoes the rounding of px as well as the scale: size 20 at scale 1.33 is rendered at 27
        // pixels, and each of those counts 20 / 27 points, so the text keeps its laid-out size.
        const float back = label->getFontSize() / static_cast<float>(px);  // line pixels to points
        const AffineTransform m = worldToPixels_.concat(node->getNodeToWorldTransform());
        for (const LabelLine& line : label->getLines()) {
            // SDL_ttf draws with one face at a time: each run of one face is
            // drawn where the layout measured it, all on the line's baseline
            // (each face's texture has its own ascent above it).
            for (const LabelRun& run : line.runs) {
                if (run.text.empty() || !run.font) continue;
                const TextCache::Line& tl = texts_->get(run.font->getPath(), px, run.text);
                if (!tl.texture) continue;
                const float w = static_cast<float>(tl.width) * back;
                const float h = static_cast<float>(tl.height) * back;
                // y points up here, so the texture's top lies one ascent above the baseline, and
                // the rectangle starts its full height below that.
                const float top = line.baseline + static_cast<float>(tl.ascent) * back;
                Vec2 uv[4];
                regionCorners(Rect(0, 0, static_cast<float>(tl.width), static_cast<float>(tl.height)), false,
                              uv);
                // Wraps the cached line for the length of the call, so text takes the same drawing
                // path as pictures.
                TextureStore::Entry runTexture;
                runTexture.texture = tl.texture;
                runTexture.width = tl.width;
                runTexture.height = tl.height;
                drawRect(&runTexture, Rect(line.x + run.x, top - h, w, h), uv, m, color,
                         BlendFunc::ALPHA_NON_PREMULTIPLIED);
            }
        }
        return;
    }

    if (auto* bm = dynamic_cast<LabelBMFont*>(node)) {
        const AffineTransform m = worldToPixels_.concat(node->getNodeToWorldTransform());
        const std::string* lastPage = nullptr;
        const TextureStore::Entry* e = nullptr;
        for (const BitmapGlyphQuad& q : bm->getQuads()) {
            // Looks the page up again only when the file changes from one glyph to the next.
            if (!lastPage || *lastPage != q.pageFile) {
                e = &textures_->getFile(q.pageFile);
                lastPage = &q.pageFile;
            }
            if (!e->texture) continue;
            Vec2 uv[4];
            regionCorners(q.source, false, uv);
            drawRect(e, q.destination, uv, m, {c.r, c.g, c.b, opacity}, BlendFunc::ALPHA_NON_PREMULTIPLIED);
        }
        return;
    }

    if (auto* timer = dynamic_cast<ProgressTimer*>(node)) {
        Sprite* sprite = timer->getSprite();
        if (!sprite) return;
        const TextureStore::Entry& e = textures_->get(sprite->getTexture());
        if (!e.texture) return;
        const Rect visible = timer->getVisibleRect();
        if (visible.size.width <= 0 || visible.size.height <= 0) return;
        const Rect& tr = sprite->getTextureRect();
        const Size& cs = sprite->getContentSize();
        const Size u = untrimmedSize(sprite);
        const float kx = u.width > 0 ? cs.width / u.width : 1.0f;
        const float ky = u.height > 0 ? cs.height / u.height : 1.0f;
        const Vec2& offset = sprite->getOffsetPosition();
        const float w = tr.size.width * kx, h = tr.size.height * ky;
        Rect quad(cs.width * 0.5f + offset.x * kx - w * 0.5f, cs.height * 0.5f + offset.y * ky - h * 0.5f, w,
                  h);
        Vec2 uv[4];
        const bool rotated = sprite->isTextureRectRotated();
        regionCorners(rotated ? Rect(tr.origin, Size(tr.size.height, tr.size.width)) : tr, rotated, uv);
        flipCorners(sprite->isFlippedX(), sprite->isFlippedY(), uv);
        // Cut after flipping, because the visible part is given in node space: what is hidden
        // depends on the place on screen, not on the place in the picture.
        if (!cropQuad(&quad, uv, visible)) return;
        const Color3B& sc = sprite->getColor();
        const AffineTransform m = worldToPixels_.concat(node->getNodeToWorldTransform());
        // Tint, opacity and blending are the inner sprite's; the transform is the timer's.
        drawRect(&e, quad, uv, m, {sc.r, sc.g, sc.b, sprite->getOpacity()}, sprite->getBlendFunc());
        return;
    }

    if (auto* nine = dynamic_cast<Scale9Sprite*>(node)) {
        const TextureStore::Entry& e = textures_->get(nine->getTexture());
        if (!e.texture) return;
        const bool rotated = nine->isTextureRotated();
        const AffineTransform m = worldToPixels_.concat(node->getNodeToWorldTransform());
        for (int i = 0; i < Scale9Sprite::kSliceCount; ++i) {
            const Rect& dest = nine->getSliceDestRect(i);
            // Slices without area are left out, while the others are still drawn.
            if (dest.size.width <= 0 || dest.size.height <= 0) continue;
            Vec2 uv[4];
            // The slice's rectangle is taken as the area in the atlas, so its sides are not
            // swapped as a sprite's are.
            regionCorners(nine->getSliceTextureRect(i), rotated, uv);
            drawRect(&e, dest, uv, m, {c.r, c.g, c.b, opacity}, BlendFunc::ALPHA_NON_PREMULTIPLIED);
        }
        return;
    }

    if (auto* particles = dynamic_cast<ParticleSystem*>(node)) {
        // No early return here: if the entry has no texture, the particles are drawn as plain
        // coloured squares.
        const TextureStore::Entry& e = textures_->get(particles->getTexture());
        const AffineTransform m = worldToPixels_.concat(node->getNodeToWorldTransform());
        Vec2 uv[4];
        regionCorners(Rect(0, 0, static_cast<float>(e.width), static_cast<float>(e.height)), false, uv);
        const BlendFunc& blend = particles->getBlendFunc();
        for (const ParticleSystem::Particle& p : particles->getParticles()) {
            // Also skips a size that is NaN.
            if (!(p.size > 0.0f)) continue;
            const Color4B pc = p.getColor4B();
            const DrawColor color{mul8(pc.r, c.r), mul8(pc.g, c.g), mul8(pc.b, c.b), mul8(pc.a, opacity)};
            const float half = p.size * 0.5f;
            // An unrotated particle keeps the node's matrix, which saves building one for each and
            // lets drawQuad use a copy where the node is upright.
            if (p.rotation == 0.0f) {
                drawRect(&e, Rect(p.position.x - half, p.position.y - half, p.size, p.size), uv, m, color,
                         blend);
            } else {
                // Applied from right to left: the square, centred on the origin, is turned about
                // its own middle and then moved to the particle's position.
                const AffineTransform pm = m.concat(AffineTransform::translation(p.position.x, p.position.y)
                                                        .concat(AffineTransform::rotation(p.rotation)));
                drawRect(&e, Rect(-half, -half, p.size, p.size), uv, pm, color, blend);
            }
        }
        return;
    }

    if (auto* model = dynamic_cast<Model3D*>(node)) {
        const TextureStore::Entry& e = textures_->get(model->getTexture());
        if (!e.texture) return;
        const Size& cs = model->getContentSize();
        const Vec3 r = model->getRotation3D();
        Vec2 uv[4];
        regionCorners(Rect(0, 0, static_cast<float>(e.width), static_cast<float>(e.height)), false, uv);
        const AffineTransform m = worldToPixels_.concat(node->getNodeToWorldTransform());
        const float hw = cs.width * 0.5f, hh = cs.height * 0.5f;
        // The card's corners, measured from its centre, are projected first; the node's transform
        // then acts on the flat result.
        Vec2 pos[4] = {model->projectPoint(Vec3(-hw, hh, 0)), model->projectPoint(Vec3(hw, hh, 0)),
                       model->projectPoint(Vec3(-hw, -hh, 0)), model->projectPoint(Vec3(hw, -hh, 0))};
        // Turned about x or y, the projected card need not be an upright rectangle, so drawQuad
        // must not reduce it to two opposite corners.
        const bool flat = r.x == 0.0f && r.y == 0.0f;
        drawQuad(&e, pos, uv, flat, m, {c.r, c.g, c.b, opacity}, BlendFunc::ALPHA_NON_PREMULTIPLIED);
        return;
    }
}

}  // namespace engine

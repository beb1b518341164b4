/*
 * Maps between the window's frame and the game's design space. Any change of frame size or design
 * resolution recomputes the scales, effective design size and viewport together, and the visible
 * area and point conversions are derived from those.
 */
#include "engine/runtime/GLView.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

GLContextAttrs& contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}

}  // namespace

GLView* GLView::create(const std::string& name) {
    auto* v = new GLView(name);
    // The caller must retain the view to keep it beyond the next clearing of the pool.
    v->autorelease();
    return v;
}

GLView* GLView::createWithFrameSize(const std::string& name, const Size& frameSize) {
    GLView* v = create(name);
    v->setFrameSize(frameSize.width, frameSize.height);
    return v;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    contextAttrs() = attrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    return contextAttrs();
}

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // Sizes that are not positive are ignored, since the frame size is later divided by them.
    if (width <= 0.0f || height <= 0.0f) return;
    requestedDesignSize_ = Size(width, height);
    policy_ = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    const float fw = frameSize_.width;
    const float fh = frameSize_.height;
    // Without a policy one design unit is one frame unit. An empty frame also gets scale 1,
    // because a zero scale would be a divisor in the conversions.
    if (policy_ == ResolutionPolicy::UNKNOWN || fw <= 0.0f || fh <= 0.0f) {
        designSize_ = policy_ == ResolutionPolicy::UNKNOWN ? frameSize_ : requestedDesignSize_;
        scaleX_ = scaleY_ = 1.0f;
        viewPort_ = Rect(0, 0, fw, fh);
        return;
    }
    designSize_ = requestedDesignSize_;
    scaleX_ = fw / designSize_.width;
    scaleY_ = fh / designSize_.height;
    // For a 1920x1080 frame and a 960x640 design the scales start as 2 and 1.6875. NO_BORDER takes
    // 2, giving a 1920x1280 viewport at y -100, cropped top and bottom. SHOW_ALL takes 1.6875,
    // giving 1620x1080 at x 150, with side bars. FIXED_HEIGHT widens the design to 1138, rounded
    // up from 1137.8.
    switch (policy_) {
        case ResolutionPolicy::NO_BORDER:
            scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
            break;
        case ResolutionPolicy::SHOW_ALL:
            scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            scaleX_ = scaleY_;
            designSize_.width = std::ceil(fw / scaleX_);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            scaleY_ = scaleX_;
            designSize_.height = std::ceil(fh / scaleY_);
            break;
        case ResolutionPolicy::EXACT_FIT:
        case ResolutionPolicy::UNKNOWN:
            break;
    }
    const float vw = designSize_.width * scaleX_;
    const float vh = designSize_.height * scaleY_;
    viewPort_ = Rect((fw - vw) / 2.0f, (fh - vh) / 2.0f, vw, vh);
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    }
    return designSize_;
}

// In the NO_BORDER example 960x540 is visible, so the origin is (0, 50).
Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        const Size visible = getVisibleSize();
        return Vec2((designSize_.width - visible.width) / 2.0f, (designSize_.height - visible.height) / 2.0f);
    }
    return Vec2::ZERO;
}

Vec2 GLView::convertFramePointBottomLeftToDesign(const Vec2& p) const {
    return Vec2((p.x - viewPort_.origin.x) / scaleX_, (p.y - viewPort_.origin.y) / scaleY_);
}

// Flips y first, for points measured from the frame's top left.
Vec2 GLView::convertFramePointToDesign(const Vec2& p) const {
    return convertFramePointBottomLeftToDesign(Vec2(p.x, frameSize_.height - p.y));
}

}  // namespace engine

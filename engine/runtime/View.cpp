/*
 * Keeps the design size, scale and viewport in step with the frame size and policy: both setters
 * end in updateDesignResolution(), which derives all three, and the converters only read its
 * results. The surface format is separate, shared by all views.
 */
#include "engine/runtime/View.h"

#include <algorithm>

#include "engine/base/Factory.h"

namespace engine {
namespace {

SurfaceFormat& surfaceFormat() {
    static SurfaceFormat format;
    return format;
}

}  // namespace

View* View::create(const std::string& name) {
    return Factory::create<View>([&](View& v) { return v.initWithName(name); });
}

View* View::createWithFrameSize(const std::string& name, const Size& frameSize) {
    View* v = create(name);
    if (v) v->setFrameSize(frameSize.width, frameSize.height);
    return v;
}

bool View::initWithName(const std::string& name) {
    name_ = name;
    return true;
}

void View::setSurfaceFormat(const SurfaceFormat& format) {
    surfaceFormat() = format;
}

SurfaceFormat View::getSurfaceFormat() {
    return surfaceFormat();
}

void View::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    updateDesignResolution();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A size of zero or below leaves the earlier resolution in place and keeps zero out of the
    // divisions below.
    if (width <= 0.0f || height <= 0.0f) return;
    requestedDesignSize_ = Size(width, height);
    policy_ = policy;
    updateDesignResolution();
}

void View::updateDesignResolution() {
    const float fw = frameSize_.width;
    const float fh = frameSize_.height;
    if (policy_ == ResolutionPolicy::NONE || fw <= 0.0f || fh <= 0.0f) {
        designSize_ = policy_ == ResolutionPolicy::NONE ? frameSize_ : requestedDesignSize_;
        // Scale 1 keeps the point converters from dividing by zero while the frame has no size.
        scale_ = 1.0f;
        viewPort_ = Rect(0, 0, fw, fh);
        return;
    }
    // Show-all: one scale for both axes, the smaller, so the whole design
    // area is visible and centred.
    designSize_ = requestedDesignSize_;
    // Design 960x640 in a 1920x1080 frame: the smaller of 2 and 1.6875 gives a 1620x1080 viewport,
    // starting at x 150.
    scale_ = std::min(fw / designSize_.width, fh / designSize_.height);
    const float vw = designSize_.width * scale_;
    const float vh = designSize_.height * scale_;
    viewPort_ = Rect((fw - vw) / 2.0f, (fh - vh) / 2.0f, vw, vh);
}

Vec2 View::convertFramePointBottomLeftToDesign(const Vec2& p) const {
    return Vec2((p.x - viewPort_.origin.x) / scale_, (p.y - viewPort_.origin.y) / scale_);
}

Vec2 View::convertFramePointToDesign(const Vec2& p) const {
    // In that example the top-left frame point (150, 0) flips to y 1080 and becomes design point
    // (0, 640).
    return convertFramePointBottomLeftToDesign(Vec2(p.x, frameSize_.height - p.y));
}

}  // namespace engine

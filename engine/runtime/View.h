// The view the game is shown in: its frame size in pixels (the window or the
// phone screen) and the design resolution the game lays itself out in, fitted
// into the frame by the show-all policy. It draws nothing itself; a renderer
// reads the viewport from it.
#pragma once

#include <string>

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/runtime/ResolutionPolicy.h"
#include "engine/runtime/SurfaceFormat.h"

namespace engine {

class View : public Ref {
public:
    static View* create(const std::string& name);
    static View* createWithFrameSize(const std::string& name, const Size& frameSize);

    // The format asked of the next drawing surface (set by the application's
    // initSurfaceFormat hook before the view exists).
    static void setSurfaceFormat(const SurfaceFormat& format);
    static SurfaceFormat getSurfaceFormat();

    const std::string& getViewName() const { return name_; }

    const Size& getFrameSize() const { return frameSize_; }
    void setFrameSize(float width, float height);

    // Without a design resolution the design size is the frame size.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    // Frame pixels per design point.
    float getScaleX() const { return scale_; }
    float getScaleY() const { return scale_; }
    // Where the design area lies in the frame, in pixels from the bottom-left.
    const Rect& getViewPortRect() const { return viewPort_; }
    // The part of the design area that is on screen: all of it.
    const Size& getVisibleSize() const { return designSize_; }

    // Frame pixels with the origin at the top-left (as windows report them)
    // to design points (origin bottom-left, y up).
    Vec2 convertFramePointToDesign(const Vec2& framePixels) const;
    // The same for frame pixels with the origin at the bottom-left.
    Vec2 convertFramePointBottomLeftToDesign(const Vec2& framePixels) const;

protected:
    friend class Factory;
    View() = default;
    bool initWithName(const std::string& name);

private:
    void updateDesignResolution();

    std::string name_;
    Size frameSize_;
    Size requestedDesignSize_;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::NONE;
    float scale_ = 1.0f;
    Rect viewPort_;
};

}  // namespace engine

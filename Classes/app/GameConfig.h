// Screen adaptation: the design resolution the game lays itself out in,
// computed from the real screen so that the art's 720 x 1280 portrait area
// is stretched to the screen's aspect (720 wide or 1280 high, the other side
// longer), and the scales that full-screen backgrounds and layouts use.
//
// Process-wide singleton, created on first getInstance() and never
// destroyed. Main thread only.
#pragma once

#include "engine/base/Size.h"

class GameConfig {
public:
    // Creates the singleton on first use (all scales 1.0) and runs initData
    // once.
    static GameConfig* getInstance();

    // The size the art is drawn for (720 x 1280 unless set otherwise).
    static void setDesignDeviceSize(const engine::Size& size);
    static const engine::Size& getDesignDeviceSize();
    // Gives the view the design resolution with the show-all policy; the
    // computed size has the screen's aspect, so no bars appear. Nothing
    // without a view.
    static void adpativeScreen();

    virtual engine::Size getDesignResolutionSize() const { return designResolutionSize_; }
    virtual void setDesignResolutionSize(const engine::Size& size) { designResolutionSize_ = size; }
    // Scale for full-screen backgrounds.
    virtual float getBgScale() const { return bgScale_; }
    virtual void setBgScale(float scale) { bgScale_ = scale; }
    // Width and height stretch of the design area against the design device
    // size.
    virtual float getDesignWScale() const { return designWScale_; }
    virtual void setDesignWScale(float scale) { designWScale_ = scale; }
    virtual float getDesignHScale() const { return designHScale_; }
    virtual void setDesignHScale(float scale) { designHScale_ = scale; }

    // Computes the design resolution and the scales from the view's frame
    // size. Without a view (or with an empty frame) the frame counts as the
    // design device size. May run again after the frame size changed.
    void initData();
    // The design H scale, except the design W scale when the H scale equals
    // the bg scale (the screen is not wider than the art).
    float getDesignScale() const;

protected:
    GameConfig() = default;
    virtual ~GameConfig() = default;

private:
    engine::Size designResolutionSize_;
    float bgScale_ = 1.0f;
    float designWScale_ = 1.0f;
    float designHScale_ = 1.0f;
};

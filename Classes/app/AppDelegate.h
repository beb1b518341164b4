// The game's application object: the engine's launch, background and
// foreground hooks. The launch registers the scrambled-picture decoder, makes
// sure there is a view, sets the design resolution for the screen and starts
// the loading scene.
#pragma once

#include "engine/runtime/Application.h"
#include "engine/runtime/SurfaceFormat.h"

class AppDelegate : public engine::Application {
public:
    // Name and frame size of the view made when the engine has none yet.
    static constexpr const char* kViewName = "g_Rhymblast2";
    static constexpr float kDefaultFrameWidth = 360.0f;
    static constexpr float kDefaultFrameHeight = 720.0f;
    // The size the art is drawn for.
    static constexpr float kDesignDeviceWidth = 720.0f;
    static constexpr float kDesignDeviceHeight = 1280.0f;
    // Multisampling asked for on devices with enough memory.
    static constexpr int kMultisampling = 4;

    AppDelegate() = default;
    ~AppDelegate() override = default;

    // RGBA 8 bits each, depth 24, stencil 8, no multisampling.
    static engine::SurfaceFormat surfaceFormat(int multisampling);

    void initSurfaceFormat() override;
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop, then pauses the music.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop, resumes the music when the sound is on, and
    // posts "StopGame" so a running song comes back paused.
    void applicationWillEnterForeground() override;
};

// The game's application object: the hooks the engine calls on its main
// thread. The game derives from it and constructs exactly one.
#pragma once

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one constructed (null before and after its lifetime).
    static Application* getInstance();

    // States the drawing surface's format (View::setSurfaceFormat) before
    // the view exists.
    virtual void initSurfaceFormat() {}
    // Launch: build the view and the first scene. False aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine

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

    // Sets GLView's context attributes before the view exists.
    virtual void initGLContextAttrs() {}
    // Launch: build the view and the first scene. False aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine

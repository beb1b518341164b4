// The engine's conductor: owns the scheduler, the action manager and the
// event dispatcher, holds the view and the running scene, and runs one frame
// per mainLoop(dt) call from the host:
//   1. delivers queued network completions (MainThreadQueue),
//   2. makes a requested scene the running one (the old one exits and is
//      released, the new one enters),
//   3. advances the Clock and the audio engine (music position) by dt and
//      runs the scheduler (per-frame updates, timers, then actions),
//   4. renders if a renderer is attached,
//   5. drains the autorelease pool,
//   6. counts the frame.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Timing.h"
#include "engine/runtime/View.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    enum class Projection { k2D, k3D };

    static Director* getInstance();

    // The view (retained). Its design resolution is the window size.
    void setView(View* view) { view_.reset(view); }
    View* getView() const { return view_.get(); }
    // The design resolution (zero without a view).
    Size getWinSize() const;

    // Both take effect at the start of the next mainLoop; a later request
    // before then wins.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }

    void mainLoop(float dt);
    uint64_t getTotalFrames() const { return frames_; }
    // Frames × dt, in seconds.
    double getTotalTime() const { return totalTime_; }
    float getDeltaTime() const { return lastDt_; }

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    // While stopped the host runs no main loop (the app is in the background).
    void stopAnimation() { animationStopped_ = true; }
    void startAnimation() { animationStopped_ = false; }
    bool isAnimationStopped() const { return animationStopped_; }

    // Asks the host to quit.
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }

    void setProjection(Projection projection) { projection_ = projection; }
    Projection getProjection() const { return projection_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

    // Not owned; null detaches.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }

    // For tests: the running and pending scenes exit and are released, every
    // timer, action and listener is dropped, the pool is drained, the view is
    // released and the counters start again.
    void reset();

private:
    Director();
    ~Director() = delete;

    void setNextScene();
    // Takes the running scene off the stage and drops it.
    void dropRunningScene();

    RefPtr<View> view_;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    Renderer* renderer_ = nullptr;

    uint64_t frames_ = 0;
    double totalTime_ = 0.0;
    double stepSeconds_ = 0.0;   // dt of the current run of equal frames
    double runStartTime_ = 0.0;  // total time when that run began
    uint64_t runFrames_ = 0;
    float lastDt_ = 0.0f;
    double animationInterval_ = kDefaultFrameInterval;
    bool animationStopped_ = false;
    bool ended_ = false;
    Projection projection_ = Projection::k3D;
};

}  // namespace engine

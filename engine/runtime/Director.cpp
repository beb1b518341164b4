#include "engine/runtime/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/net/MainThreadQueue.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/Renderer.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Scene.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes call back into it from their destructors until
    // the very end of the process.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>(scheduler_.get())),
      eventDispatcher_(std::make_unique<EventDispatcher>()) {
    scheduler_->setActionManager(actionManager_.get());
}

void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : Size::ZERO;
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2::ZERO;
}

void Director::runWithScene(Scene* scene) {
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == nextScene_) return;
    scene->retain();
    if (nextScene_) nextScene_->release();
    nextScene_ = scene;
}

void Director::setNextScene() {
    Scene* incoming = nextScene_;
    nextScene_ = nullptr;
    if (incoming == runningScene_) {
        incoming->release();  // asked to replace the scene by itself
        return;
    }
    Scene* outgoing = runningScene_;
    runningScene_ = incoming;  // already retained by the request
    if (outgoing) {
        if (outgoing->isRunning()) {
            outgoing->onExitTransitionDidStart();
            outgoing->onExit();
        }
        outgoing->cleanup();
        outgoing->release();
    }
    // The exiting scene's callbacks may have requested yet another scene;
    // that one takes over at the next frame.
    if (runningScene_ == incoming && !incoming->isRunning()) {
        incoming->onEnter();
        if (runningScene_ == incoming && incoming->isRunning()) incoming->onEnterTransitionDidFinish();
    }
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0.0) animationInterval_ = seconds;
}

void Director::mainLoop(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    // The frame's length in seconds. A dt equal to the animation interval as
    // a float is taken at the interval's double value, so that time stays
    // exactly frames × interval.
    const double step = dt == static_cast<float>(animationInterval_) ? animationInterval_ : dt;
    lastDt_ = dt;
    scheduler_->beginFrame();

    MainThreadQueue::getInstance()->drain();

    if (nextScene_) setNextScene();

    Clock::advance(step);
    AudioEngine::getInstance()->update(step);
    scheduler_->update(dt);

    if (renderer_ && runningScene_) renderer_->render(runningScene_);

    AutoreleasePool::getInstance()->clear();

    ++frames_;
    if (step != stepSeconds_) {
        stepSeconds_ = step;
        runStartTime_ = totalTime_;
        runFrames_ = 0;
    }
    ++runFrames_;
    totalTime_ = runStartTime_ + static_cast<double>(runFrames_) * stepSeconds_;
}

void Director::reset() {
    if (nextScene_) {
        nextScene_->release();
        nextScene_ = nullptr;
    }
    if (Scene* scene = runningScene_) {
        runningScene_ = nullptr;
        if (scene->isRunning()) {
            scene->onExitTransitionDidStart();
            scene->onExit();
        }
        scene->cleanup();
        scene->release();
    }
    eventDispatcher_->cancelAllTouches();
    eventDispatcher_->removeAllEventListeners();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    actionManager_->purge();
    AutoreleasePool::getInstance()->clear();
    // Releasing may have queued more (destructors that autorelease).
    scheduler_->unscheduleAll();
    actionManager_->removeAllActions();
    actionManager_->purge();
    AutoreleasePool::getInstance()->clear();
    setOpenGLView(nullptr);
    renderer_ = nullptr;
    frames_ = 0;
    totalTime_ = 0.0;
    stepSeconds_ = 0.0;
    runStartTime_ = 0.0;
    runFrames_ = 0;
    lastDt_ = 0.0f;
    animationInterval_ = 1.0 / 60.0;
    animationStopped_ = false;
    ended_ = false;
    projection_ = Projection::k3D;
}

}  // namespace engine

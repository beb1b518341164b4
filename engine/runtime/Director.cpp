#include "engine/runtime/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/net/MainThreadQueue.h"
#include "engine/runtime/EventDispatcher.h"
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

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : Size::ZERO;
}

void Director::runWithScene(Scene* scene) {
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == nextScene_) return;
    nextScene_.reset(scene);
}

void Director::setNextScene() {
    RefPtr<Scene> incoming = std::move(nextScene_);
    if (incoming == runningScene_) return;  // asked to replace the scene by itself
    RefPtr<Scene> outgoing = std::move(runningScene_);
    runningScene_ = incoming;
    if (outgoing) {
        if (outgoing->isRunning()) outgoing->onExit();
        outgoing->cleanup();
    }
    outgoing.reset();
    // The exiting scene's callbacks may have requested yet another scene;
    // that one takes over at the next frame.
    if (runningScene_ == incoming && !incoming->isRunning()) incoming->onEnter();
}

void Director::dropRunningScene() {
    RefPtr<Scene> scene = std::move(runningScene_);
    if (!scene) return;
    if (scene->isRunning()) scene->onExit();
    scene->cleanup();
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

    if (renderer_ && runningScene_) renderer_->render(runningScene_.get());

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
    nextScene_.reset();
    dropRunningScene();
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
    view_.reset();
    renderer_ = nullptr;
    frames_ = 0;
    totalTime_ = 0.0;
    stepSeconds_ = 0.0;
    runStartTime_ = 0.0;
    runFrames_ = 0;
    lastDt_ = 0.0f;
    animationInterval_ = kDefaultFrameInterval;
    animationStopped_ = false;
    ended_ = false;
    projection_ = Projection::k3D;
}

}  // namespace engine

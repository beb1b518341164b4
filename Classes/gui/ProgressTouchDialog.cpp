/*
 * Shows a spinner over a dimmed mask, turning it on each tick, and ends itself on time-out after
 * telling the callable.
 */
#include "Classes/gui/ProgressTouchDialog.h"

#include "Classes/gui/ozkHelpers.h"
#include "engine/base/Factory.h"
#include "engine/scene/Sprite.h"

ProgressTouchDialog* ProgressTouchDialog::create() {
    return engine::Factory::create<ProgressTouchDialog>();
}

bool ProgressTouchDialog::init() {
    if (!initWithMask(kMaskOpacity, "")) return false;
    spinner_ = ozk_CreateSprite("circle_progress.png");
    spinner_->setPosition(perVec(0.5f, 0.5f));
    addChild(spinner_);
    return true;
}

void ProgressTouchDialog::onEnter() {
    setRemainingTime(static_cast<double>(timeoutSeconds_));
    TouchBlockingLayer::onEnter();
}

void ProgressTouchDialog::onTick() {
    // At 20 degrees a tick, a full turn takes 18 ticks.
    spinner_->setRotation(spinner_->getRotation() + kSpinDegreesPerTick);
}

void ProgressTouchDialog::timeOut() {
    if (timeoutCallback_) {
        // Runs from a local copy, so the callable may replace the stored one while it executes.
        TimeoutCallback callback = timeoutCallback_;
        callback(this);
    }
    removeFromParent();
}

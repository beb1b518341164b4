/*
 * Turns the action's progress into a time within the animation and hands it to the target model,
 * as a name and a time. The target is checked on each call, so other nodes are left untouched.
 */
#include "engine/scene/Animate3D.h"

#include "engine/base/Factory.h"
#include "engine/base/Log.h"
#include "engine/scene/Model3D.h"

namespace engine {

Animate3D* Animate3D::create(Animation3D* animation) {
    return Factory::create<Animate3D>([&](Animate3D& a) { return a.initWithAnimation(animation); });
}

bool Animate3D::initWithAnimation(Animation3D* animation) {
    if (!animation) return false;
    animation_.reset(animation);
    return ActionInterval::initWithDuration(animation->getDuration());
}

void Animate3D::setSpeed(float speed) {
    // Written as a negation so that NaN is refused too.
    if (!(speed > 0.0f)) {
        log("Animate3D: speed %g ignored", static_cast<double>(speed));
        return;
    }
    speed_ = speed;
    // Computed from the animation's own length, so repeated calls do not compound.
    duration_ = static_cast<double>(animation_->getDuration()) / speed;
}

void Animate3D::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* model = dynamic_cast<Model3D*>(target)) model->setAnimationState(animation_->getName(), 0.0f);
}

void Animate3D::update(float t) {
    if (auto* model = dynamic_cast<Model3D*>(target_)) {
        model->setAnimationState(animation_->getName(), t * animation_->getDuration());
    }
}

void Animate3D::stop() {
    if (auto* model = dynamic_cast<Model3D*>(target_)) {
        // Another animation may have taken over the model meanwhile; its state must survive this
        // stop.
        if (model->getPlayingAnimation() == animation_->getName()) model->clearAnimationState();
    }
    ActionInterval::stop();
}

}  // namespace engine

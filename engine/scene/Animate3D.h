// Plays a 3D animation on a model node: an interval action lasting the
// animation's duration divided by the speed. While it runs, the model
// reports the animation and its time (Model3D::getPlayingAnimation,
// getAnimationTime); when it ends or is stopped the model is still again.
// On a node that is not a model it only takes its time.
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Animation3D.h"

namespace engine {

class Animate3D : public ActionInterval {
public:
    // Null for a null animation.
    static Animate3D* create(Animation3D* animation);

    // Playback speed (2 = twice as fast, half the duration). Set it before
    // running the action; speeds ≤ 0 are ignored.
    void setSpeed(float speed);
    float getSpeed() const { return speed_; }
    Animation3D* getAnimation() const { return animation_.get(); }

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    friend class Factory;
    Animate3D() = default;
    bool initWithAnimation(Animation3D* animation);

private:
    RefPtr<Animation3D> animation_;
    float speed_ = 1.0f;
};

}  // namespace engine

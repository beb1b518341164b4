// Blinks a node: `times` hide-and-show cycles over the duration. Stopping it
// restores the visibility it had when it started.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    friend class Factory;
    Blink() = default;
    bool initWithDuration(float duration, int times);

private:
    int times_ = 1;
    bool originalVisible_ = true;
};

}  // namespace engine

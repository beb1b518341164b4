// Moves a node by a delta over a duration. Moves stack: changes of the
// position made meanwhile by others (a drag, another move) are kept.
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Vec2.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    friend class Factory;
    MoveBy() = default;
    bool initWithDuration(float duration, const Vec2& delta);

    Vec2 delta_;
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

}  // namespace engine

// Moves a node to a position over a duration (a move by the distance measured
// when it starts).
#pragma once

#include "engine/actions/MoveBy.h"

namespace engine {

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);

    void startWithTarget(Node* target) override;

protected:
    friend class Factory;
    MoveTo() = default;

private:
    Vec2 endPosition_;
};

}  // namespace engine

// Moves a node to a position over a duration (a move by the distance measured
// when it starts).
#pragma once

#include "engine/actions/MoveBy.h"

namespace engine {

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);

    void startWithTarget(Node* target) override;

private:
    MoveTo(float duration, const Vec2& position) : MoveBy(duration, Vec2()), endPosition_(position) {}

    Vec2 endPosition_;
};

}  // namespace engine

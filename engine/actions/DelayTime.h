// Does nothing for a duration (a pause inside a sequence).
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

protected:
    friend class Factory;
    DelayTime() = default;
};

}  // namespace engine

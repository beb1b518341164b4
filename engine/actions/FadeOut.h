// Fades a node to transparent over a duration.
#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

protected:
    friend class Factory;
    FadeOut() = default;
};

}  // namespace engine

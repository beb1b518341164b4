// Fades a node to full opacity over a duration.
#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

protected:
    friend class Factory;
    FadeIn() = default;
};

}  // namespace engine

/*
 * Converts progress to a forward step in seconds; an infinite duration gives infinity or NaN, both
 * rejected.
 */
#include "engine/actions/CompositeAction.h"

#include <cmath>

namespace engine {

void CompositeAction::update(float t) {
    const double wanted = t * duration_;
    if (std::isfinite(wanted) && wanted > elapsed_) step(static_cast<float>(wanted - elapsed_));
}

}  // namespace engine

// Removes its node from the parent (with cleanup by default).
#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

protected:
    friend class Factory;
    RemoveSelf() = default;

private:
    bool cleanup_ = true;
};

}  // namespace engine

// Calls a function once. The function object is kept by the action, so what
// it captures lives as long as the action.
#pragma once

#include <functional>

#include "engine/actions/ActionInstant.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    void update(float t) override;

protected:
    friend class Factory;
    CallFunc() = default;

private:
    std::function<void()> function_;
};

}  // namespace engine

// Calls a function once with the action's node.
#pragma once

#include <functional>

#include "engine/actions/ActionInstant.h"

namespace engine {

class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    void update(float t) override;

protected:
    friend class Factory;
    CallFuncN() = default;

private:
    std::function<void(Node*)> function_;
};

}  // namespace engine

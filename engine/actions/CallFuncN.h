// Calls a function once with the action's node.
#pragma once

#include <functional>

#include "engine/actions/ActionInstant.h"

namespace engine {

class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    void update(float t) override;

private:
    explicit CallFuncN(std::function<void(Node*)> function) : function_(std::move(function)) {}

    std::function<void(Node*)> function_;
};

}  // namespace engine

// A reference-counted box holding one signed 32-bit integer, for passing a
// number as the object of a notification (the status of
// "HotUpdate_CheckList").
#pragma once

#include <cstdint>

#include "engine/base/Factory.h"
#include "engine/base/Ref.h"

class IntBox : public engine::Ref {
public:
    // A new box holding value, autoreleased.
    static IntBox* create(int32_t value);

    int32_t getValue() const { return value_; }
    void setValue(int32_t value) { value_ = value; }

protected:
    friend class engine::Factory;
    IntBox() = default;

private:
    int32_t value_ = 0;
};

/*
 * Creates boxes through the engine's factory, storing the value during initialization.
 */
#include "Classes/net/IntBox.h"

IntBox* IntBox::create(int32_t value) {
    return engine::Factory::create<IntBox>([&](IntBox& box) {
        box.setValue(value);
        return true;
    });
}

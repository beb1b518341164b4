#include "Classes/net/IntBox.h"

IntBox* IntBox::create(int32_t value) {
    IntBox* box = new IntBox(value);
    box->autorelease();
    return box;
}

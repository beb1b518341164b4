/*
 * Makes a gun row whose init callback accepts it unchanged.
 */
#include "Classes/data/GunModel.h"

#include "engine/base/Factory.h"

GunModel* GunModel::create() {
    return engine::Factory::create<GunModel>([](GunModel&) { return true; });
}

/*
 * Makes a skin row whose init callback accepts it unchanged.
 */
#include "Classes/data/SkinModel.h"

#include "engine/base/Factory.h"

SkinModel* SkinModel::create() {
    return engine::Factory::create<SkinModel>([](SkinModel&) { return true; });
}

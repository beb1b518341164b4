/*
 * Makes a recommendation row whose init callback accepts it unchanged.
 */
#include "Classes/data/RecModel.h"

#include "engine/base/Factory.h"

RecModel* RecModel::create() {
    return engine::Factory::create<RecModel>([](RecModel&) { return true; });
}

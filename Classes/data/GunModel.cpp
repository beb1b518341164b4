#include "Classes/data/GunModel.h"

GunModel* GunModel::create() {
    GunModel* model = new GunModel();
    model->autorelease();
    return model;
}

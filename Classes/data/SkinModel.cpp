#include "Classes/data/SkinModel.h"

SkinModel* SkinModel::create() {
    SkinModel* model = new SkinModel();
    model->autorelease();
    return model;
}

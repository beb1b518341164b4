#include "Classes/data/RecModel.h"

RecModel* RecModel::create() {
    RecModel* model = new RecModel();
    model->autorelease();
    return model;
}

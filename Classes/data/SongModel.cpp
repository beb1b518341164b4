#include "Classes/data/SongModel.h"

SongModel* SongModel::create() {
    SongModel* model = new SongModel();
    model->autorelease();
    return model;
}

// One row of the recommendation table: a language's daily picks (entry k for
// weekday k, Sunday 0) and its pool of recommended songs, both song IDs
// joined by "_".
#pragma once

#include "Classes/data/ModelProperty.h"
#include "engine/base/Ref.h"

class RecModel : public engine::Ref {
public:
    static RecModel* create();  // autoreleased, every property at its default

    RB_MODEL_TEXT_PROPERTY(RecName, "")
    RB_MODEL_TEXT_PROPERTY(DailySongs, "")
    RB_MODEL_TEXT_PROPERTY(RecSongs, "")

protected:
    friend class engine::Factory;
    RecModel() = default;
};

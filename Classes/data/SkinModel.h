// One row of the block-skin catalog: price, ownership, the block picture and
// hit-effect patterns, the block scale and the star requirement.
#pragma once

#include "Classes/data/ModelProperty.h"
#include "engine/base/Ref.h"

class SkinModel : public engine::Ref {
public:
    static SkinModel* create();  // autoreleased, every property at its default

    RB_MODEL_PROPERTY(int, SkinIndex, 0)
    RB_MODEL_PROPERTY(int, SkinId, 0)
    RB_MODEL_TEXT_PROPERTY(SkinName, "")
    // 0 owned, other values locked.
    RB_MODEL_PROPERTY(int, SkinType, 0)
    RB_MODEL_PROPERTY(int, SkinGold, 0)
    // Block picture pattern with one "%d" for the block variant.
    RB_MODEL_TEXT_PROPERTY(SkinImage, "")
    RB_MODEL_PROPERTY(float, SkinSc, 1.0f)
    // Hit-effect file pattern with two "%d" that get the same number.
    RB_MODEL_TEXT_PROPERTY(SkinTx, "")
    RB_MODEL_PROPERTY(int, SkinNeedStar, 0)

protected:
    friend class engine::Factory;
    SkinModel() = default;
};

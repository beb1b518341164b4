// One row of the gun catalog: price, ownership, levels, pictures, sounds, the
// 3D models and their placement, the progress gain and the unlock rules.
#pragma once

#include "Classes/data/ModelProperty.h"
#include "engine/base/Ref.h"

class GunModel : public engine::Ref {
public:
    static GunModel* create();  // autoreleased, every property at its default

    // Index in the table; also the divisor of the progress gain.
    RB_MODEL_PROPERTY(int, GunIndex, 0)
    RB_MODEL_PROPERTY(int, GunId, 0)
    RB_MODEL_TEXT_PROPERTY(GunName, "")
    // 0 owned, 2 coming soon, other values locked.
    RB_MODEL_PROPERTY(int, GunType, 0)
    RB_MODEL_PROPERTY(int, GunGold, 0)
    // The gun can be upgraded.
    RB_MODEL_PROPERTY(bool, GunIsLevel, false)
    RB_MODEL_PROPERTY(int, GunMaxLevel, 1)
    // Upgrade value shown on the level-up button.
    RB_MODEL_PROPERTY(int, GunUpLevel, 100)
    RB_MODEL_TEXT_PROPERTY(GunImage, "")
    RB_MODEL_PROPERTY(bool, GunIs3D, false)
    RB_MODEL_TEXT_PROPERTY(GunImageTop, "")
    RB_MODEL_PROPERTY(int, GunCurLevel, 1)
    // Folder of the shot sounds, such as "cv/gun-ak/".
    RB_MODEL_TEXT_PROPERTY(GunMusicStr, "")
    RB_MODEL_TEXT_PROPERTY(GunLevelPng, "")
    RB_MODEL_TEXT_PROPERTY(GunChoosePng, "")
    // Crosshair picture.
    RB_MODEL_TEXT_PROPERTY(GunZhunxinPng, "")
    RB_MODEL_TEXT_PROPERTY(Gun3DC3b, "rhymblast2/Wepon1_shoot.c3b")
    RB_MODEL_PROPERTY(float, Gun3DC3bSc, 14.0f)
    RB_MODEL_TEXT_PROPERTY(Gun3DPng, "rhymblast2/Wepon1.jpg")
    RB_MODEL_TEXT_PROPERTY(Gun3DTopC3b, "rhymblast2/Wepon01.c3b")
    RB_MODEL_PROPERTY(float, Gun3DTopC3bSc, 1.0f)
    RB_MODEL_PROPERTY(float, GunRotationY, -145.0f)
    RB_MODEL_PROPERTY(float, GunRotationYSc, 0.11f)
    RB_MODEL_TEXT_PROPERTY(GunZxArmature, "zx_1_1")
    // Play model offset from the window centre, in units of 720 and 1280.
    RB_MODEL_PROPERTY(float, GunPosX, 0.5f)
    RB_MODEL_PROPERTY(float, GunPosY, -0.6f)
    // Progress percent gained per game.
    RB_MODEL_PROPERTY(float, GunRewardExp, 10.0f)
    // Total stars that unlock the gun; 0 none.
    RB_MODEL_PROPERTY(int, GunNeedStar, 0)
    // Reserved to test group 2.
    RB_MODEL_PROPERTY(bool, GunIsChicken, false)

protected:
    friend class engine::Factory;
    GunModel() = default;
};

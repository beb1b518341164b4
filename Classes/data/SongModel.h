// One row of the song list: the song's identity, files, prices, rewards and
// play settings from the table, and the player's records of it (best result,
// best stars, liked) from the settings store.
#pragma once

#include "Classes/data/ModelProperty.h"
#include "engine/base/Ref.h"

class SongModel : public engine::Ref {
public:
    static SongModel* create();  // autoreleased, every property at its default

    RB_MODEL_PROPERTY(int, SongNum, 0)
    RB_MODEL_PROPERTY(int, SongId, 0)
    RB_MODEL_PROPERTY(int, SongMp3Id, 0)
    RB_MODEL_PROPERTY(int, SongMp3rId, 0)
    RB_MODEL_PROPERTY(int, SongCsvId, 0)
    RB_MODEL_TEXT_PROPERTY(SongName, "")
    // Gold price of the unlock.
    RB_MODEL_PROPERTY(int, SongVal, 0)
    RB_MODEL_PROPERTY(int, SongTiles, 0)
    RB_MODEL_PROPERTY(int, SongBpm, 100)
    RB_MODEL_PROPERTY(int, SongIcon, 1)
    RB_MODEL_TEXT_PROPERTY(SongAuthor, "")
    RB_MODEL_TEXT_PROPERTY(SongManufacturer, "")
    // 0: the music ships with the app; 1: it is downloaded on demand.
    RB_MODEL_PROPERTY(int, SongIsDownload, 0)
    // 0: unlocked; any other value: locked.
    RB_MODEL_PROPERTY(int, SongIsGet, 0)
    RB_MODEL_PROPERTY(bool, SongIsHot, false)
    RB_MODEL_PROPERTY(bool, SongIsNew, false)
    // Gold paid for finishing with one, two and three stars.
    RB_MODEL_PROPERTY(int, SongStar1, 5)
    RB_MODEL_PROPERTY(int, SongStar2, 10)
    RB_MODEL_PROPERTY(int, SongStar3, 15)
    RB_MODEL_PROPERTY(int, SongType, 0)
    RB_MODEL_PROPERTY(int, SongHp, 2)
    RB_MODEL_PROPERTY(int, SongDifficulty, 0)
    RB_MODEL_PROPERTY(int, SongBgNum, 2)
    RB_MODEL_TEXT_PROPERTY(SongRewardType, "diamond")
    RB_MODEL_PROPERTY(int, SongBgCount, 2)
    // Version of the song's downloadable files.
    RB_MODEL_PROPERTY(int, SongUpdate, 1)
    // Songs to recommend after this one, joined by "_".
    RB_MODEL_TEXT_PROPERTY(SongRecStr, "")
    // Total stars that unlock the song; 0: not star-locked.
    RB_MODEL_PROPERTY(int, SongNeedStar, 0)
    RB_MODEL_PROPERTY(int, SongBestTiles, 0)
    RB_MODEL_PROPERTY(int, SongStar, 0)
    RB_MODEL_PROPERTY(bool, SongIsLike, false)
    // Reserved to test group 2.
    RB_MODEL_PROPERTY(bool, SongIsChicken, false)

protected:
    friend class engine::Factory;
    SongModel() = default;
};

// One catalog table read by GameData as at start-up: the song list, the gun
// or skin catalog, or the recommendation list (RB_FUZZ_TABLE 0 to 3).
#include <cstddef>
#include <cstdint>

#include "Classes/data/GameData.h"
#include "fuzz/FuzzSupport.h"

#ifndef RB_FUZZ_TABLE
#error RB_FUZZ_TABLE selects the table
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpGame();
    // A fresh store for every input: unlock keys of random ids do not pile up.
    engine::SettingsStore::getInstance()->open("");
    GameData* game = GameData::getInstance();
#if RB_FUZZ_TABLE == 0
    rbfuzz::writeInput("data/song_list.csv", data, size);
    game->addSongList(true);
    if (game->getSongCount() > GameData::kMaxCatalogCount) __builtin_trap();
#elif RB_FUZZ_TABLE == 1
    rbfuzz::writeInput("data/gun.csv", data, size);
    game->addGunList();
    if (game->getGunCount() > GameData::kMaxCatalogCount) __builtin_trap();
#elif RB_FUZZ_TABLE == 2
    rbfuzz::writeInput("data/skin.csv", data, size);
    game->addSkinList();
    if (game->getSkinCount() > GameData::kMaxCatalogCount) __builtin_trap();
#else
    rbfuzz::writeInput("data/rec_list.csv", data, size);
    game->addRecList(true);
    if (game->getRecCount() > GameData::kMaxCatalogCount) __builtin_trap();
#endif
    rbfuzz::endInput();
    return 0;
}

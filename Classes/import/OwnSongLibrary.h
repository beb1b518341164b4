// The player's own songs in the running game: importing music into the
// game's writable directory, removing songs, and what the song list needs
// to know of them. After an import or a removal the song catalog is read
// again (own songs follow the catalog's songs) and kChangedNotification is
// posted, so that song lists rebuild their rows.
//
// Main thread only.
#pragma once

#include <string>

#include "Classes/import/SongImporter.h"

class SongModel;

class OwnSongLibrary {
public:
    static constexpr const char* kChangedNotification = "OwnSongsChanged";
    // The message bubble that shows the outcome of an import.
    static constexpr const char* kMessageName = "mOwnSongMessage";

    static ImportResult importFile(const std::string& path);
    // importFile, then its outcome as a message bubble on the running scene
    // (a file dropped on the window).
    static ImportResult importAndShow(const std::string& path);
    // Forgets an own song (its stored best results stay, for when the same
    // music is imported again).
    static bool removeSong(int songId);

    static bool isOwnSong(const SongModel* song);
    // An own song whose music file is gone or changed since its import.
    static bool isMissing(const SongModel* song);

    // What the player is told about an import.
    static std::string describe(const ImportResult& result);
};

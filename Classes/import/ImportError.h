// What can stop a music file from becoming a song, and the message the
// player is shown for each.
#pragma once

enum class ImportError {
    None,
    FileMissing,  // no such file, or not a regular file
    NotAudio,     // not a sound file the decoder reads
    Truncated,    // the file ends before its declared length, or is damaged
    Silent,
    TooShort,     // under kMinSongSeconds
    TooLong,      // over kMaxSongSeconds
    NoOnsets,     // nothing to put blocks on
    LibraryFull,  // the table of the player's own songs holds kMaxOwnSongs
    WriteFailed,  // the chart, the music link or the table could not be written
};

// The player-facing message of an error ("" for None).
const char* importErrorMessage(ImportError error);
// A short stable name of the error for scripts ("not_audio", ...; "" for
// None).
const char* importErrorCode(ImportError error);

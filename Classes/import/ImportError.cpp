/*
 * Turns an import error into text, either a sentence for the player or a fixed code for scripts.
 * Both functions return string literals, so callers have nothing to free. Neither switch has a
 * default, which lets a compiler warn when a new enumerator lacks its text.
 */
#include "Classes/import/ImportError.h"

const char* importErrorMessage(ImportError error) {
    switch (error) {
        case ImportError::None:
            return "";
        case ImportError::FileMissing:
            return "The file cannot be found.";
        case ImportError::NotAudio:
            return "This is not a music file the game can read (mp3, ogg, wav or flac).";
        case ImportError::Truncated:
            return "The music file is damaged or cut short.";
        case ImportError::Silent:
            return "The music file is silent.";
        // The limits here and below are plain words: a change to kMinSongSeconds or
        // kMaxSongSeconds must be made in them too.
        case ImportError::TooShort:
            return "The song is shorter than 20 seconds.";
        case ImportError::TooLong:
            return "The song is longer than 20 minutes.";
        case ImportError::NoOnsets:
            return "No beats were found in this song.";
        case ImportError::LibraryFull:
            return "Your song list is full: remove one of your songs first.";
        case ImportError::WriteFailed:
            return "The song could not be saved.";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "";
}

const char* importErrorCode(ImportError error) {
    switch (error) {
        case ImportError::None:
            return "";
        case ImportError::FileMissing:
            return "file_missing";
        case ImportError::NotAudio:
            return "not_audio";
        case ImportError::Truncated:
            return "truncated";
        case ImportError::Silent:
            return "silent";
        case ImportError::TooShort:
            return "too_short";
        case ImportError::TooLong:
            return "too_long";
        case ImportError::NoOnsets:
            return "no_onsets";
        // This code does not follow the enumerator's name; changing it would change what scripts
        // see.
        case ImportError::LibraryFull:
            return "list_full";
        case ImportError::WriteFailed:
            return "write_failed";
    }
    return "";
}

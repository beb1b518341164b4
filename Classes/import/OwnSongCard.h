// The marks of the player's own songs on a song card's "bg": the remove
// button "mRemoveOwnSong" (tag: the song's ID) in the top-right corner, the
// tag "mOwnSongMark" ("MY MUSIC") beside it and, while the song's music is
// missing, the notice "mOwnSongMissing" in place of the start button, which
// is hidden with the preview button. Cards of other songs keep none of them
// visible, so a reused card can show any song.
#pragma once

#include <functional>

class SongModel;

namespace engine {
class Node;
}

class OwnSongCard {
public:
    static constexpr const char* kMarkName = "mOwnSongMark";
    static constexpr const char* kRemoveName = "mRemoveOwnSong";
    static constexpr const char* kMissingName = "mOwnSongMissing";

    // `onRemove` receives the remove button; it runs from the button's own
    // touch handling.
    static void update(engine::Node* card, SongModel* song,
                       const std::function<void(engine::Node*)>& onRemove);
};

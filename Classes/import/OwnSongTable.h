// The table of the player's own songs, in the writable directory at
// kFileName (never among the packaged tables). It is a song list in the
// catalog's own format, so the catalog reads it like any song list, and
// three more columns keep where each song's music lies, the fingerprint of
// its contents and its size at import.
//
// Every own song is unlocked, free, neither hot nor new, and marked by the
// download flag kDownloadFlag: its music is neither packaged nor downloaded
// but linked from the player's file (music and preview "mp3/<id>.mp3",
// "mp3/<id>r.mp3"; chart "song/<id>.csv"). IDs lie in
// [kFirstId, kFirstId + kIdCount) and follow from the fingerprint, so the
// same music gets the same ID (and its stored best results) again.
#pragma once

#include <string>
#include <vector>

struct OwnSong {
    int id = 0;
    std::string title;
    std::string artist;
    int bpm = 120;
    int notes = 0;       // visible notes of the chart
    int difficulty = 0;  // 0 normal, 1 hard, 2 insane
    int background = 1;  // background group 1..4 of the play screen
    std::string sourcePath;
    std::string fingerprint;
    long long sourceSize = 0;
};

class OwnSongTable {
public:
    static constexpr const char* kFileName = "own/own_song_list.csv";
    static constexpr int kDownloadFlag = 2;
    static constexpr int kFirstId = 1000000;
    static constexpr int kIdCount = 1000000;
    static constexpr int kMaxOwnSongs = 100;
    // Longest title or artist kept, in characters.
    static constexpr size_t kMaxTextChars = 60;

    // Reads the table at `path` (an absent file is an empty table); false
    // when it exists but cannot be read.
    bool load(const std::string& path);
    // Writes the table at `path` atomically (a temporary file renamed over
    // it); false on failure, leaving the old table in place.
    bool save(const std::string& path) const;

    const std::vector<OwnSong>& songs() const { return songs_; }
    const OwnSong* findById(int id) const;
    const OwnSong* findByFingerprint(const std::string& fingerprint) const;
    const OwnSong* findByPath(const std::string& path) const;
    // The ID for a song with this fingerprint: its own, else the first free
    // one from the fingerprint's place in the range.
    int idFor(const std::string& fingerprint) const;
    // Adds the song, replacing one with the same ID.
    void put(const OwnSong& song);
    bool remove(int id);

    // The table as text, and back.
    std::string toText() const;
    static std::vector<OwnSong> parse(const std::string& text);
    // A tag or file name made fit for a title: valid UTF-8 without control
    // characters or double quotes, spaces collapsed, at most kMaxTextChars.
    static std::string cleanText(const std::string& text);

private:
    std::vector<OwnSong> songs_;
};

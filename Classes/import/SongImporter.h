// Turns a music file into one of the player's own songs, in a writable
// directory: the chart "song/<id>.csv" made from the music's beats, links
// "mp3/<id>.mp3" and "mp3/<id>r.mp3" to the file (the game plays them as
// the song and its preview; a copy where links cannot be made), and the
// song's row in the table of own songs (OwnSongTable).
//
// A file is refused, with nothing written, when it is missing, not audio,
// cut short or damaged, silent, shorter than kMinSongSeconds or longer than
// kMaxSongSeconds, or has no onsets to put blocks on. A file whose contents
// were imported before is answered with that song (its link follows the
// file to a new place); a file at the path of an earlier import whose
// contents changed replaces that song. The same file always gives the same
// chart, byte for byte.
#pragma once

#include <string>

#include "Classes/import/ChartMaker.h"
#include "Classes/import/ImportError.h"
#include "Classes/import/OwnSongTable.h"

struct ImportResult {
    ImportError error = ImportError::None;
    bool existing = false;  // the music was already among the own songs
    OwnSong song;           // the new or existing song (when no error)

    bool ok() const { return error == ImportError::None; }
};

class SongImporter {
public:
    static constexpr double kMinSongSeconds = 20.0;
    static constexpr double kMaxSongSeconds = 20.0 * 60.0;
    // Louder than this somewhere, or the music counts as silent (-60 dBFS).
    static constexpr float kSilentPeak = 0.001f;
    // Lower sample rates are no music file.
    static constexpr int kMinSampleRate = 8000;

    // `writableDirectory` ends with a slash or is "" (the current directory).
    explicit SongImporter(std::string writableDirectory);

    ImportResult importFile(const std::string& path,
                            ChartMaker::Density density = ChartMaker::Density::Normal) const;
    // Forgets an own song: its table row, chart and links (never the
    // player's music file). False when no own song has the ID.
    bool remove(int songId) const;
    // Whether the song's music is gone (or changed size) since its import.
    bool isMissing(const OwnSong& song) const;

    std::string tablePath() const { return directory_ + OwnSongTable::kFileName; }
    std::string chartPath(int songId) const;
    std::string musicPath(int songId) const;
    std::string previewPath(int songId) const;

    // Decodes and charts a file without writing anything: the chart's text,
    // or "" with the reason in `error`. `info` (when given) receives the
    // song's tags, tempo, note count and difficulty.
    static std::string makeChart(const std::string& path, ChartMaker::Density density, uint64_t seed,
                                 ImportError* error, OwnSong* info);

private:
    bool linkMusic(const std::string& source, const std::string& link) const;

    std::string directory_;
};

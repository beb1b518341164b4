/*
 * Turns a music file into a playable song: a chart, two links to the music and a row in the table.
 * importFile() identifies the file by path and fingerprint, reuses an earlier import where it can
 * and otherwise has makeChart() decode and analyse the music. The importer's only state is its
 * directory; importing and removing load the table from disk and save it after a change. When a
 * song is replaced or removed, its old files are deleted only after the new table is saved.
 */
#include "Classes/import/SongImporter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "Classes/import/AudioDecoder.h"
#include "Classes/import/BeatAnalysis.h"
#include "Classes/import/BeatGrid.h"
#include "Classes/import/ChartWriter.h"
#include "Classes/import/ContentFingerprint.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kReadFrames = 1 << 14;
constexpr int kDefaultBpm = 120;
constexpr int kMinBpm = 40;
constexpr int kMaxBpm = 300;
constexpr int kBackgroundGroups = 4;
// Visible notes per second from which a song is hard, and insane.
constexpr double kHardRate = 2.5;
constexpr double kInsaneRate = 3.5;

// Reads the first 16 hex digits as a 64-bit number, so the same music gets the same seed; "1a"
// would give 1 * 16 + 10 = 26. Expects lower-case digits, as ContentFingerprint supplies them.
uint64_t seedOf(const std::string& fingerprint) {
    uint64_t seed = 0;
    for (size_t i = 0; i < 16 && i < fingerprint.size(); ++i) {
        const char c = fingerprint[i];
        seed = seed * 16 + static_cast<uint64_t>(c >= 'a' ? c - 'a' + 10 : c - '0');
    }
    return seed;
}

bool writeAtomically(const std::string& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) fs::remove(temporary, ec);
    return !ec;
}

// The file's place with every link and ".." resolved, so that one file has
// one path.
std::string canonicalPath(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? std::string() : p.string();
}

long long sizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(size);
}

}  // namespace

// The directory must end with a separator, as the paths below are made by plain concatenation.
SongImporter::SongImporter(std::string writableDirectory) : directory_(std::move(writableDirectory)) {}

std::string SongImporter::chartPath(int songId) const {
    return directory_ + "song/" + std::to_string(songId) + ".csv";
}

std::string SongImporter::musicPath(int songId) const {
    return directory_ + "mp3/" + std::to_string(songId) + ".mp3";
}

std::string SongImporter::previewPath(int songId) const {
    return directory_ + "mp3/" + std::to_string(songId) + "r.mp3";
}

// A chain of checks: failure holds the first problem, and later steps run only while it is None.
// info is filled in only on success, and its ID, path and fingerprint are left to importFile().
std::string SongImporter::makeChart(const std::string& path, ChartMaker::Density density, uint64_t seed,
                                    ImportError* error, OwnSong* info) {
    ImportError failure = ImportError::None;
    std::string text;
    AudioDecoder decoder;
    failure = decoder.open(path);
    if (failure == ImportError::None) {
        // A declared length settles the length limits before any decoding.
        const double declared = decoder.declaredSeconds();
        if (declared > kMaxSongSeconds + 1.0) failure = ImportError::TooLong;
    }
    if (failure == ImportError::None && decoder.sampleRate() < kMinSampleRate)
        failure = ImportError::NotAudio;
    // Built even after a failed open, hence the floor on the sample rate.
    BeatAnalysis analysis(std::max(kMinSampleRate, decoder.sampleRate()));
    if (failure == ImportError::None && !analysis.isReady()) failure = ImportError::NotAudio;
    if (failure == ImportError::None) {
        const long long limit = static_cast<long long>((kMaxSongSeconds + 1.0) * decoder.sampleRate());
        std::vector<float> block(kReadFrames);
        size_t n = 0;
        while ((n = decoder.readMono(block.data(), block.size())) > 0) {
            analysis.feed(block.data(), n);
            // Needed besides the declared length, which may be wrong: it stops an overlong file
            // from being decoded to its end.
            if (decoder.framesRead() > limit) {
                failure = ImportError::TooLong;
                break;
            }
        }
    }
    // Comes before the level and length tests, so a cut-off file is reported as damaged and not as
    // too short.
    if (failure == ImportError::None) failure = decoder.checkComplete();
    if (failure == ImportError::None && analysis.peakLevel() < kSilentPeak) failure = ImportError::Silent;
    if (failure == ImportError::None && analysis.durationSeconds() < kMinSongSeconds)
        failure = ImportError::TooShort;
    if (failure == ImportError::None && analysis.durationSeconds() > kMaxSongSeconds)
        failure = ImportError::TooLong;
    if (failure == ImportError::None) {
        analysis.finish();
        BeatGrid grid;
        grid.fit(analysis.onsets(), analysis.beats());
        ChartMaker maker(analysis, grid, density, seed);
        const std::vector<ChartRow> rows = maker.make();
        if (rows.empty()) {
            failure = ImportError::NoOnsets;
        } else {
            int bpm = kDefaultBpm;
            // An unsteady grid has no single tempo to state, so the default stays.
            if (grid.isSteady())
                bpm = std::clamp(static_cast<int>(std::lround(grid.bpm())), kMinBpm, kMaxBpm);
            text = ChartWriter::write(rows, bpm);
            if (info != nullptr) {
                info->title = decoder.title();
                info->artist = decoder.artist();
                info->bpm = bpm;
                info->notes = maker.noteCount();
                // 600 notes in 200 seconds make 3.0 a second, which is hard (1); from 3.5 it is
                // insane (2).
                const double rate = maker.noteCount() / std::max(1.0, analysis.durationSeconds());
                info->difficulty = rate >= kInsaneRate ? 2 : rate >= kHardRate ? 1 : 0;
            }
        }
    }
    if (error != nullptr) *error = failure;
    return failure == ImportError::None ? text : std::string();
}

bool SongImporter::linkMusic(const std::string& source, const std::string& link) const {
    std::error_code ec;
    fs::create_directories(fs::path(link).parent_path(), ec);
    const std::string temporary = link + ".tmp";
    // A leftover from an interrupted run would make create_symlink fail.
    fs::remove(temporary, ec);
    fs::create_symlink(source, temporary, ec);
    if (ec) {
        // No links on this file system: a copy plays as well.
        ec.clear();
        fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    // The rename replaces an older link itself and leaves the file it pointed to alone.
    fs::rename(temporary, link, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

ImportResult SongImporter::importFile(const std::string& path, ChartMaker::Density density) const {
    ImportResult result;
    // The resolved path is what the table stores, so findByPath() can match it by plain
    // comparison.
    const std::string source = canonicalPath(path);
    std::error_code ec;
    if (source.empty() || !fs::is_regular_file(source, ec)) {
        result.error = ImportError::FileMissing;
        return result;
    }
    const std::string fingerprint = ContentFingerprint::ofFile(source);
    if (fingerprint.empty()) {
        result.error = ImportError::FileMissing;
        return result;
    }
    OwnSongTable table;
    if (!table.load(tablePath())) {
        result.error = ImportError::WriteFailed;
        return result;
    }

    // Music imported before: the existing song, its link moved to this file
    // when the old one is gone.
    if (const OwnSong* known = table.findByFingerprint(fingerprint)) {
        OwnSong song = *known;
        // Without its chart the known song cannot be reused, so control falls through and the song
        // is made again.
        if (fs::exists(chartPath(song.id), ec)) {
            // The link moves only when the old file is gone or changed. The test of sourcePath
            // matters where linkMusic() had to copy: the copy keeps its size after the original is
            // gone.
            if (song.sourcePath != source && (isMissing(song) || !fs::exists(song.sourcePath, ec))) {
                song.sourcePath = source;
                song.sourceSize = sizeOf(source);
                if (!linkMusic(source, musicPath(song.id)) || !linkMusic(source, previewPath(song.id))) {
                    result.error = ImportError::WriteFailed;
                    return result;
                }
                table.put(song);
                if (!table.save(tablePath())) {
                    result.error = ImportError::WriteFailed;
                    return result;
                }
            }
            result.existing = true;
            result.song = song;
            return result;
        }
    }
    // New contents at the place of an earlier import replace that song.
    const OwnSong* replaced = table.findByPath(source);
    // The ID is copied because table.remove() below invalidates the pointer.
    const int replacedId = replaced != nullptr ? replaced->id : 0;
    // Only a song that adds a row is held to the limit; a replacement or a remade chart does not
    // raise the count.
    if (replaced == nullptr && table.findByFingerprint(fingerprint) == nullptr &&
        static_cast<int>(table.songs().size()) >= OwnSongTable::kMaxOwnSongs) {
        result.error = ImportError::LibraryFull;
        return result;
    }

    OwnSong song;
    const std::string chart = makeChart(source, density, seedOf(fingerprint), &result.error, &song);
    if (!result.ok()) return result;
    // Removed before idFor() so that the old ID counts as free. This touches only the table in
    // memory; the one on disk stays until the save.
    if (replacedId != 0) table.remove(replacedId);
    song.id = table.idFor(fingerprint);
    if (song.id == 0) {
        result.error = ImportError::LibraryFull;
        return result;
    }
    song.title = OwnSongTable::cleanText(song.title);
    // The tag's title, else the file name without its extension, else a fixed text, since cleaning
    // can leave nothing.
    if (song.title.empty()) song.title = OwnSongTable::cleanText(fs::path(source).stem().string());
    if (song.title.empty()) song.title = "My song";
    song.artist = OwnSongTable::cleanText(song.artist);
    // Taken from the contents, so importing again gives the same background: a seed of 14 leaves
    // 2, which makes group 3.
    song.background = 1 + static_cast<int>(seedOf(fingerprint) % kBackgroundGroups);
    song.sourcePath = source;
    song.fingerprint = fingerprint;
    song.sourceSize = sizeOf(source);

    const bool written = writeAtomically(chartPath(song.id), chart) &&
                         linkMusic(source, musicPath(song.id)) && linkMusic(source, previewPath(song.id));
    table.put(song);
    if (!written || !table.save(tablePath())) {
        fs::remove(chartPath(song.id), ec);
        fs::remove(musicPath(song.id), ec);
        fs::remove(previewPath(song.id), ec);
        result.error = ImportError::WriteFailed;
        return result;
    }
    // With an unchanged ID these paths already hold the new song's files, which must stay.
    if (replacedId != 0 && replacedId != song.id) {
        fs::remove(chartPath(replacedId), ec);
        fs::remove(musicPath(replacedId), ec);
        fs::remove(previewPath(replacedId), ec);
    }
    result.song = song;
    return result;
}

bool SongImporter::remove(int songId) const {
    OwnSongTable table;
    if (!table.load(tablePath()) || !table.remove(songId)) return false;
    // Saved before the files go: if that fails, the song stays listed and whole.
    if (!table.save(tablePath())) return false;
    std::error_code ec;
    fs::remove(chartPath(songId), ec);
    // Removes the link, not the player's file it points to.
    fs::remove(musicPath(songId), ec);
    fs::remove(previewPath(songId), ec);
    return true;
}

bool SongImporter::isMissing(const OwnSong& song) const {
    // The link follows the player's file: gone or resized, the song is
    // missing.
    const long long size = sizeOf(musicPath(song.id));
    // A stored size of 0 or less turns the comparison off, and existence alone decides;
    // OwnSongLibrary relies on this for a song without a row.
    return size < 0 || (song.sourceSize > 0 && size != song.sourceSize);
}

/*
 * Keeps the player's songs in memory and moves them to and from a CSV file. load() goes through
 * parse() and save() through toText(), and these two must agree with kHeader and Column on the
 * place of each field. Titles and artists are cleaned and paths escaped on the way out, so that
 * commas, quotes and line breaks in them cannot break a row. Nothing here enforces kMaxOwnSongs;
 * that is left to the caller of put().
 */
#include "Classes/import/OwnSongTable.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "Classes/data/GCCsvHelper.h"

namespace {

// The catalog's columns, then the three of this table.
const char* const kHeader =
    "SongNum,SongId,SongName,SongMp3Id,SongMp3rId,SongCsvId,SongVal,SongTiles,SongBpm,SongIcon,SongAuthor,"
    "SongManufacturer,SongIsDownload,SongIsGet,SongIsHot,SongStar1,SongStar2,SongStar3,SongType,SongIsNew,"
    "SongHp,SongDifficulty,SongBgNum,SongRewardType,SongBgCount,SongUpdate,SongRecStr,SongNeedStar,"
    "SongIsChicken,SourcePath,Fingerprint,SourceSize";

// Zero-based positions in kHeader; a column added before one of these shifts it. The catalog's
// columns are 0 to 28, so this table's own begin at 29.
enum Column {
    kId = 1,
    kName = 2,
    kTiles = 7,
    kBpm = 8,
    kAuthor = 10,
    kDifficulty = 21,
    kBgNum = 22,
    kSourcePath = 29,
    kFingerprint = 30,
    kSourceSize = 31,
};

// Paths may hold any byte: everything but plain printable ASCII (and '%',
// '"' and ',') is written as %XX.
std::string encodePath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (c >= 0x20 && c < 0x7f && c != '%' && c != '"' && c != ',') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decodePath(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands, so a damaged path still
        // decodes to something.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Length of the valid UTF-8 sequence at s[i], 0 when it is not valid.
size_t utf8Length(const std::string& s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 0;
    }
    if (n == 2 && c < 0xC2) return 0;  // overlong
    return n;
}

}  // namespace

// Runs of spaces and control characters are only remembered, and one space is written when a
// further character follows: tab, A, two spaces, B gives "A B". The limit counts characters, not
// bytes, so a multi-byte character is not cut in half.
std::string OwnSongTable::cleanText(const std::string& text) {
    std::string out;
    size_t chars = 0;
    bool space = false;
    for (size_t i = 0; i < text.size() && chars < kMaxTextChars;) {
        const size_t n = utf8Length(text, i);
        if (n == 0) {  // a stray byte (Latin-1 tags, damage)
            ++i;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (n == 1 && (c < 0x20 || c == 0x7f || c == ' ')) {
            space = !out.empty();
            ++i;
            continue;
        }
        if (space) {
            out += ' ';
            ++chars;
            space = false;
            if (chars >= kMaxTextChars) break;
        }
        // Titles stand between double quotes in the table, so a quote inside would end the field
        // early.
        if (n == 1 && c == '"') {
            out += '\'';
        } else {
            out.append(text, i, n);
        }
        ++chars;
        i += n;
    }
    return out;
}

bool OwnSongTable::load(const std::string& path) {
    // Cleared first, so a failed read leaves an empty table and not the former one.
    songs_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    songs_ = parse(text.str());
    return true;
}

bool OwnSongTable::save(const std::string& path) const {
    std::error_code ec;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    // Placed beside the target so that the rename stays within one file system.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        const std::string text = toText();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushed before the check, so that a full disk shows up while the old table is still in
        // place.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

const OwnSong* OwnSongTable::findById(int id) const {
    for (const OwnSong& s : songs_)
        if (s.id == id) return &s;
    return nullptr;
}

const OwnSong* OwnSongTable::findByFingerprint(const std::string& fingerprint) const {
    for (const OwnSong& s : songs_)
        if (!fingerprint.empty() && s.fingerprint == fingerprint) return &s;
    return nullptr;
}

const OwnSong* OwnSongTable::findByPath(const std::string& path) const {
    for (const OwnSong& s : songs_)
        if (!path.empty() && s.sourcePath == path) return &s;
    return nullptr;
}

// The first 8 hex digits pick the place: 000f4241 is 1000001, which modulo 1000000 is 1, so the ID
// is 1000001. If that is taken, 1000002 is tried, and so on with a wrap at the end of the range. 0
// means that no ID is free.
int OwnSongTable::idFor(const std::string& fingerprint) const {
    if (const OwnSong* same = findByFingerprint(fingerprint)) return same->id;
    unsigned long start = 0;
    if (fingerprint.size() >= 8) start = std::strtoul(fingerprint.substr(0, 8).c_str(), nullptr, 16);
    for (int k = 0; k < kIdCount; ++k) {
        const int id = kFirstId + static_cast<int>((start + static_cast<unsigned long>(k)) % kIdCount);
        if (findById(id) == nullptr) return id;
    }
    return 0;
}

void OwnSongTable::put(const OwnSong& song) {
    for (OwnSong& s : songs_) {
        if (s.id == song.id) {
            // Overwriting in place keeps the song's position in the list.
            s = song;
            return;
        }
    }
    songs_.push_back(song);
}

bool OwnSongTable::remove(int id) {
    for (auto it = songs_.begin(); it != songs_.end(); ++it) {
        if (it->id == id) {
            // erase() invalidates the iterator, so the loop must end here.
            songs_.erase(it);
            return true;
        }
    }
    return false;
}

std::string OwnSongTable::toText() const {
    std::string text = kHeader;
    text += '\n';
    // Row numbers follow the present order and shift after a removal; the ID is the lasting key.
    int num = 1;
    for (const OwnSong& s : songs_) {
        const std::string id = std::to_string(s.id);
        // Columns as the catalog reads them: free, unlocked (13: 0), not hot
        // (14: 1), not new (19: 1), three hearts, file version 0 so that the
        // generic picture stands in for the missing cover.
        text += std::to_string(num++) + ',' + id + ",\"" + cleanText(s.title) + "\"," + id + ',' + id + ',' +
                id + ",0," + std::to_string(s.notes) + ',' + std::to_string(s.bpm) + ',' + id + ",\"" +
                cleanText(s.artist) + "\",," + std::to_string(kDownloadFlag) + ",0,1,5,10,15,0,1,3," +
                std::to_string(s.difficulty) + ',' + std::to_string(s.background) + ",diamond,3,0,,0,0,";
        // The path needs no quotes, as encodePath leaves no comma or quote in it.
        text += encodePath(s.sourcePath) + ',' + s.fingerprint + ',' + std::to_string(s.sourceSize) + '\n';
    }
    return text;
}

std::vector<OwnSong> OwnSongTable::parse(const std::string& text) {
    std::vector<OwnSong> songs;
    GCCsvHelper csv;
    csv.parseText(text.data(), text.size(), kFileName);
    for (int r = 1; r < csv.getRowCount(); ++r) {
        OwnSong s;
        s.id = std::atoi(csv.getData(r, kId));
        // atoi gives 0 for text that is no number, so such rows drop out here too.
        if (s.id < kFirstId || s.id >= kFirstId + kIdCount) continue;
        s.title = csv.getData(r, kName);
        s.artist = csv.getData(r, kAuthor);
        s.bpm = std::atoi(csv.getData(r, kBpm));
        s.notes = std::atoi(csv.getData(r, kTiles));
        s.difficulty = std::atoi(csv.getData(r, kDifficulty));
        s.background = std::atoi(csv.getData(r, kBgNum));
        s.sourcePath = decodePath(csv.getData(r, kSourcePath));
        s.fingerprint = csv.getData(r, kFingerprint);
        s.sourceSize = std::atoll(csv.getData(r, kSourceSize));
        bool duplicate = false;
        // Of two rows with one ID the first wins.
        for (const OwnSong& other : songs) duplicate |= other.id == s.id;
        if (!duplicate) songs.push_back(s);
    }
    return songs;
}

// The host's ways into the song importer: the command line
// `rhymblast2 --import FILE...`, the driver command `import FILE` and files
// dropped on the window (see docs/driver.md).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "Classes/import/SongImporter.h"

namespace host {

struct CommandWord;
class JsonWriter;

class SongImport {
public:
    // Imports each file into the writable directory `dataDir` without
    // starting the game, printing one JSON line per file to `out`. Exit
    // status: 0 when every file is (or already was) a song, 1 otherwise.
    static int importFiles(const std::vector<std::string>& files, const std::string& dataDir,
                           std::ostream& out);

    // `import FILE` in the running game: the song joins the song list at
    // once. False with *error (the player's message) when the file is
    // refused; the reason code is written either way.
    static bool command(const std::vector<CommandWord>& args, JsonWriter& json, std::string* error);

    // A file dropped on the window: imported, the outcome shown in the game.
    static void dropped(const std::string& path);

    // The answer fields of an import: "song", "title", "artist", "bpm",
    // "notes", "existing" on success, "reason" on failure.
    static void writeResult(JsonWriter& json, const ImportResult& result);
};

}  // namespace host

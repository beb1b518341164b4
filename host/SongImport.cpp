/*
 * Feeds files to the song importer and reports the outcome as JSON. The command line run builds
 * its own importer over a given directory, while the driver command and dropped files go through
 * OwnSongLibrary. Both JSON paths share writeResult, so their fields stay alike.
 */
#include "host/SongImport.h"

#include <ostream>

#include "Classes/import/OwnSongLibrary.h"
#include "host/CommandWords.h"
#include "host/JsonWriter.h"

namespace host {

void SongImport::writeResult(JsonWriter& json, const ImportResult& result) {
    if (!result.ok()) {
        json.key("reason").value(importErrorCode(result.error));
        return;
    }
    json.key("song").value(result.song.id);
    json.key("title").value(result.song.title);
    json.key("artist").value(result.song.artist);
    json.key("bpm").value(result.song.bpm);
    json.key("notes").value(result.song.notes);
    json.key("existing").value(result.existing);
}

int SongImport::importFiles(const std::vector<std::string>& files, const std::string& dataDir,
                            std::ostream& out) {
    std::string directory = dataDir;
    // An empty directory stays empty, since adding a slash would turn it into the root.
    if (!directory.empty() && directory.back() != '/') directory += '/';
    const SongImporter importer(directory);
    int status = 0;
    for (const std::string& file : files) {
        const ImportResult result = importer.importFile(file);
        JsonWriter json;
        json.beginObject();
        json.key("ok").value(result.ok());
        if (!result.ok()) json.key("error").value(importErrorMessage(result.error));
        json.key("file").value(file);
        writeResult(json, result);
        json.endObject();
        out << json.str() << '\n';
        // Flushed per file, so a reader sees this result before the next import begins.
        out.flush();
        // A refused file sets the status of the whole run, yet the files after it are still tried.
        if (!result.ok()) status = 1;
    }
    return status;
}

bool SongImport::command(const std::vector<CommandWord>& args, JsonWriter& json, std::string* error) {
    if (args.size() != 1 || args[0].text.empty()) {
        *error = "usage: import FILE";
        return false;
    }
    const ImportResult result = OwnSongLibrary::importFile(args[0].text);
    writeResult(json, result);
    if (!result.ok()) *error = importErrorMessage(result.error);
    return result.ok();
}

void SongImport::dropped(const std::string& path) {
    OwnSongLibrary::importAndShow(path);
}

}  // namespace host

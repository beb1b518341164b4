/*
 * Connects the importer to the running game. A change goes to disk through a SongImporter, then
 * the catalog is reloaded and the notification posted; a failed import or removal does neither.
 * Questions about a song's music are answered with a cached copy of the table, refreshed when the
 * file's time stamp moves. That cache is an unlocked static, so calls must stay on one thread.
 */
#include "Classes/import/OwnSongLibrary.h"

#include <filesystem>
#include <system_error>

#include "Classes/data/GameData.h"
#include "Classes/data/SongModel.h"
#include "Classes/gui/TextDialog.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Rect.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kMessageZOrder = 2111;

// Made afresh for each call, so a changed writable directory takes effect at once.
SongImporter importer() {
    return SongImporter(engine::FileUtils::getInstance()->getWritablePath());
}

// The table as last read, read again whenever the file (or the writable
// directory) changes.
const OwnSongTable& table() {
    static OwnSongTable cached;
    static std::string readFrom;
    static std::filesystem::file_time_type readAt;
    const std::string path = importer().tablePath();
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(path, ec);
    // An error, such as an absent file, forces a load on each call, and the emptied readFrom makes
    // the next good stamp reload too.
    if (ec || path != readFrom || stamp != readAt) {
        cached.load(path);
        readFrom = ec ? std::string() : path;
        readAt = stamp;
    }
    return cached;
}

void catalogChanged() {
    // The catalog comes first, so that listeners rebuild their rows from the new one.
    GameData::getInstance()->addSongList(false);
    engine::NotificationCenter::getInstance()->postNotification(OwnSongLibrary::kChangedNotification);
}

}  // namespace

ImportResult OwnSongLibrary::importFile(const std::string& path) {
    const ImportResult result = importer().importFile(path);
    // A song that was already there counts as success too, since its link may have moved to
    // another file.
    if (result.ok()) {
        engine::log("OwnSong: %s %d", result.existing ? "already imported" : "imported", result.song.id);
        catalogChanged();
    } else {
        engine::log("OwnSong: not imported: %s", importErrorMessage(result.error));
    }
    return result;
}

ImportResult OwnSongLibrary::importAndShow(const std::string& path) {
    const ImportResult result = importFile(path);
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return result;
    // One bubble at a time: a second import replaces the message of the first.
    if (engine::Node* old = scene->getChildByName(kMessageName)) old->removeFromParent();
    if (TextDialog* message = TextDialog::create()) {
        // The text has no entry in the language tables, so it shows as given.
        message->setNodeString("qx_bg_3.png", describe(result), 100.0f, 31.0f, 0.5f, 1.5f,
                               engine::Rect(240.0f, 60.0f, 1.0f, 1.0f), 120.0f, 50.0f, 0);
        message->setName(kMessageName);
        scene->addChild(message, kMessageZOrder);
    }
    return result;
}

bool OwnSongLibrary::removeSong(int songId) {
    if (!importer().remove(songId)) return false;
    engine::log("OwnSong: removed %d", songId);
    catalogChanged();
    return true;
}

bool OwnSongLibrary::isOwnSong(const SongModel* song) {
    return song != nullptr && song->getSongIsDownload() == OwnSongTable::kDownloadFlag &&
           song->getSongId() >= OwnSongTable::kFirstId;
}

bool OwnSongLibrary::isMissing(const SongModel* song) {
    if (!isOwnSong(song)) return false;
    const OwnSong* own = table().findById(song->getSongId());
    // Without a table row the probe's size stays 0, and the importer then checks only that the
    // music file exists.
    OwnSong probe;
    probe.id = song->getSongId();
    if (own != nullptr) probe.sourceSize = own->sourceSize;
    return importer().isMissing(probe);
}

std::string OwnSongLibrary::describe(const ImportResult& result) {
    if (!result.ok()) return importErrorMessage(result.error);
    return (result.existing ? "Already in your songs: " : "Added to your songs: ") + result.song.title;
}

// The player's own songs in the game: the catalog, the chart and music the
// play layer reads, and what imports and removals tell the song lists.
#include "Classes/import/OwnSongLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Classes/data/GameData.h"
#include "engine/runtime/NotificationCenter.h"
#include "tests/game/import/AudioFixtures.h"
#include "tests/support/GameTestEnv.h"

namespace {

namespace fs = std::filesystem;

// Runs OwnSongLibrary against the game's own data and counts its change notifications. Tests load
// the catalog first, then import copies of pack songs, so they can compare the song list before
// and after.
class OwnSongLibraryTest : public gametest::GameTest {
protected:
    OwnSongLibraryTest() : GameTest("ownsongs", 11) {}

    void SetUp() override {
        GameTest::SetUp();
        // Registered after the base class has set up, and removed before it tears down. The lambda
        // holds this, so an observer left behind would write to a fixture that no longer exists.
        engine::NotificationCenter::getInstance()->addObserver(
            this, [this](engine::Ref*) { ++changes_; }, OwnSongLibrary::kChangedNotification);
    }
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        GameTest::TearDown();
    }

    // A copy of a pack song in a music folder of its own.
    std::string music(const std::string& name, const char* packSong = "cv/88902.mp3") {
        // copy_file throws when the target already exists, so each name can be used once per test.
        // To import the same file again, take its path from music_.file().
        const std::string path = music_.file(name);
        fs::copy_file(gametest::resourcesDir() + packSong, path);
        return path;
    }

    // Stands for the player's music folder, apart from the game's data, so tests can delete or
    // change a source file.
    gametest::ScratchDir music_{"music"};
    // Number of kChangedNotification posts seen since SetUp.
    int changes_ = 0;
};

// Follows one import from the song list to the chart the play layer loads, then through a restart.
TEST_F(OwnSongLibraryTest, ImportedSongsFollowTheCatalogAndPlayLikeAnyDownloadedSong) {
    data()->addSongList(true);
    // Own songs come after the catalog, so this count is also the index of the first imported
    // song.
    const int catalog = data()->getSongCount();
    ASSERT_GT(catalog, 0);

    const ImportResult r = OwnSongLibrary::importFile(music("Pixel.mp3"));
    ASSERT_TRUE(r.ok()) << importErrorMessage(r.error);
    EXPECT_EQ(changes_, 1);
    ASSERT_EQ(data()->getSongCount(), catalog + 1);
    SongModel* song = data()->getSongList()[catalog].get();
    // Compares pointers: the list and the lookup by ID must give the same object, not two equal
    // ones.
    ASSERT_EQ(song, data()->getSongByID(r.song.id));
    EXPECT_EQ(song->getSongName(), "Pixel");
    EXPECT_EQ(song->getSongBpm(), 128);
    EXPECT_EQ(song->getSongIsGet(), 0);  // playable at once
    EXPECT_FALSE(song->getSongIsHot() || song->getSongIsNew());
    EXPECT_TRUE(OwnSongLibrary::isOwnSong(song));
    EXPECT_FALSE(OwnSongLibrary::isOwnSong(data()->getSongList()[0].get()));
    EXPECT_FALSE(OwnSongLibrary::isMissing(song));

    // Nothing to download: the music is the writable "mp3/<id>.mp3" and the
    // chart the writable "song/<id>.csv".
    EXPECT_FALSE(data()->IsNeedDownLoad(song->getSongId()));
    EXPECT_TRUE(data()->isDownLoaDingSongString(std::to_string(song->getSongMp3Id()) + ".mp3"));
    EXPECT_TRUE(data()->isHaveFileData(std::to_string(song->getSongMp3Id()) + ".mp3", false));
    // Reads the chart through the game's own loader, which shows that the file is where the game
    // looks and in a form it can parse.
    const std::vector<BlockAttribute*> chart =
        data()->getBlockAttributeMap(std::to_string(song->getSongCsvId()));
    EXPECT_GT(static_cast<int>(chart.size()), r.song.notes);  // notes and cues

    // A new start reads them again, after the catalog.
    GameData::destroyInstance();
    // The song pointer from above belonged to the destroyed instance and must not be used from
    // here on; the ID in r is a plain value.
    data()->addSongList(true);
    ASSERT_EQ(data()->getSongCount(), catalog + 1);
    EXPECT_EQ(data()->getSongList()[catalog]->getSongId(), r.song.id);
}

// A refused import must neither post a notification nor change the song list.
TEST_F(OwnSongLibraryTest, RefusedFilesLeaveTheCatalogAlone) {
    data()->addSongList(true);
    const int catalog = data()->getSongCount();
    // The name looks like music, but the content is text; the refusal comes from the content.
    const ImportResult r = OwnSongLibrary::importFile(music_.write("notes.ogg", "plain text"));
    EXPECT_EQ(r.error, ImportError::NotAudio);
    EXPECT_EQ(OwnSongLibrary::describe(r), importErrorMessage(ImportError::NotAudio));
    EXPECT_EQ(changes_, 0);
    EXPECT_EQ(data()->getSongCount(), catalog);
}

// Star records are stored under the song's ID, outside the song table. They survive a removal, and
// since the same music gets the same ID again, they fit the song when it returns.
TEST_F(OwnSongLibraryTest, RemovingTakesTheSongOutButKeepsItsRecords) {
    data()->addSongList(true);
    const int catalog = data()->getSongCount();
    const std::string path = music("Pixel.mp3");
    const ImportResult r = OwnSongLibrary::importFile(path);
    ASSERT_TRUE(r.ok());
    store()->setIntegerForKey("mSongStar" + std::to_string(r.song.id), 2);

    EXPECT_TRUE(OwnSongLibrary::removeSong(r.song.id));
    // One notification for the import and one for the removal.
    EXPECT_EQ(changes_, 2);
    EXPECT_EQ(data()->getSongCount(), catalog);
    EXPECT_EQ(data()->getSongByID(r.song.id), nullptr);
    EXPECT_TRUE(fs::exists(path));
    // The ID is already gone, so a second removal has nothing to do and says so.
    EXPECT_FALSE(OwnSongLibrary::removeSong(r.song.id));

    // Back again: the same song, with its stars.
    ASSERT_TRUE(OwnSongLibrary::importFile(path).ok());
    ASSERT_NE(data()->getSongByID(r.song.id), nullptr);
    EXPECT_EQ(data()->getSongByID(r.song.id)->getSongStar(), 2);
}

// Covers both ways a source can be lost: the file is deleted, or it is still there but no longer
// the same.
TEST_F(OwnSongLibraryTest, MusicGoneOrChangedMakesTheSongMissing) {
    data()->addSongList(true);
    const std::string gone = music("Gone.mp3");
    // A different pack song, since a second copy of the same music would be recognised as the song
    // already there.
    const std::string changed = music("Changed.mp3", "cv/88316.mp3");
    const ImportResult a = OwnSongLibrary::importFile(gone);
    const ImportResult b = OwnSongLibrary::importFile(changed);
    ASSERT_TRUE(a.ok() && b.ok());
    fs::remove(gone);
    // Halving the file keeps its path valid but changes its size and content.
    fs::resize_file(changed, fs::file_size(changed) / 2);
    // The lookups still find both songs: a missing source marks a song but does not take it off
    // the list.
    EXPECT_TRUE(OwnSongLibrary::isMissing(data()->getSongByID(a.song.id)));
    EXPECT_TRUE(OwnSongLibrary::isMissing(data()->getSongByID(b.song.id)));
    EXPECT_FALSE(data()->IsNeedDownLoad(a.song.id));  // never sent to the content server
}

// Imports the same file twice with a scene running, so that the message has somewhere to appear.
TEST_F(OwnSongLibraryTest, TheOutcomeOfADropIsShown) {
    data()->addSongList(true);
    engine::Scene* scene = gametest::runEmptyScene();
    ASSERT_NE(scene, nullptr);
    const ImportResult r = OwnSongLibrary::importAndShow(music("Dropped.mp3"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(OwnSongLibrary::describe(r), "Added to your songs: Dropped");
    EXPECT_NE(scene->getChildByName(OwnSongLibrary::kMessageName), nullptr);
    // Uses the path alone, because music() would try to copy onto the existing file and throw.
    const ImportResult again = OwnSongLibrary::importAndShow(music_.file("Dropped.mp3"));
    EXPECT_EQ(OwnSongLibrary::describe(again), "Already in your songs: Dropped");
    int bubbles = 0;
    // Counts children by name; getChildByName would find one message but not reveal a second.
    for (engine::Node* child : scene->getChildren())
        bubbles += child->getName() == OwnSongLibrary::kMessageName;
    EXPECT_EQ(bubbles, 1);  // the second replaces the first
}

}  // namespace

// The new-gun dialog as the shop and the home gun picker open it: popped in
// with its sound, its main button choosing the next song and fetching it
// when needed, its close button only closing.
#include "Classes/menus/GetGunDialog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Classes/menus/DownLoadLayer.h"
#include "tests/game/menus/GunSkinTestEnv.h"

namespace {

using gunskintest::GunSkinTest;

struct Song {
    int id;
    bool unlocked;
    bool download = false;  // on the download list (its music is not shipped)
};

std::string songTable(const std::vector<Song>& songs) {
    std::ostringstream out;
    out << "SongNum,SongId,SongName,SongMp3Id,SongMp3rId,SongCsvId,SongVal,SongTiles,SongBpm,SongIcon,"
           "SongAuthor,"
           "SongManufacturer,SongIsDownload,SongIsGet,SongIsHot,SongStar1,SongStar2,SongStar3,SongType,"
           "SongIsNew,"
           "SongHp,SongDifficulty,SongBgNum,SongRewardType,SongBgCount,SongUpdate,SongRecStr,SongNeedStar,"
           "SongIsChicken\n";
    int n = 1;
    for (const Song& s : songs) {
        out << n++ << ',' << s.id << ",Song " << s.id << ',' << s.id << ',' << s.id << ',' << s.id
            << ",0,100,100," << s.id << ",A,B," << (s.download ? 1 : 0) << ',' << (s.unlocked ? 0 : 1)
            << ",0,5,10,15,1,0,5,0,1,diamond,2,0,,0,0\n";
    }
    return out.str();
}

class NewGunDialogTest : public GunSkinTest {
protected:
    NewGunDialogTest() : GunSkinTest("newgun") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GunSkinTest::SetUp());
        writeGuns(gunskintest::standardGuns());
    }

    GetGunDialog* dialog() const { return dynamic_cast<GetGunDialog*>(sceneChild(GetGunDialog::kName)); }
    DownLoadLayer* download() const {
        for (engine::Node* child : scene_->getChildren()) {
            if (auto* d = dynamic_cast<DownLoadLayer*>(child)) return d;
        }
        return nullptr;
    }
};

TEST_F(NewGunDialogTest, OpensOncePoppingInWithItsSound) {
    start();
    GetGunDialog* opened = GetGunDialog::openNewGun(11, [] {});
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(dialog(), opened);
    EXPECT_EQ(opened->getLocalZOrder(), GetGunDialog::kZOrder);
    EXPECT_EQ(GetGunDialog::openNewGun(12, [] {}), nullptr);
    EXPECT_EQ(sceneCount(GetGunDialog::kName), 1);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"mp3/tanchuang.mp3"});
    engine::Node* panel = opened->getChildByName("mDi");
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->getScaleX(), 0.0f);
    step(6);
    EXPECT_NEAR(panel->getScaleX(), 1.1f, 0.001f);
    step(6);
    EXPECT_NEAR(panel->getScaleX(), 1.0f, 0.001f);
    EXPECT_NE(findNode(panel, "mCurGunTop"), nullptr);
}

// The main button makes the first unlocked song after the current one
// current (the first catalog song, even a locked one, when none follows;
// 88901 when the current song names no song), removes the dialog and plays.
TEST_F(NewGunDialogTest, TheMainButtonPlaysTheNextUnlockedSong) {
    struct Row {
        std::vector<Song> songs;
        int current;
        int next;
    };
    const Row rows[] = {
        {{{1, true}, {2, false}, {3, true}}, 1, 3},
        {{{1, false}, {2, true}, {3, true}}, 3, 1},
        {{{1, true}, {2, true}}, 88316, GetGunDialog::kFallbackSongId},
        {{}, 88316, GetGunDialog::kFallbackSongId},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.current);
        scene_->removeAllChildren();
        scratch_.write("data/song_list.csv", songTable(r.songs));
        start();
        data()->setCurSong(r.current);
        int plays = 0;
        int songAtPlay = 0;
        ASSERT_NE(GetGunDialog::openNewGun(11,
                                           [&plays, &songAtPlay] {
                                               ++plays;
                                               songAtPlay = GameData::getInstance()->getCurSong();
                                           }),
                  nullptr);
        step(15);
        tapNode(findNode(dialog(), "mRewardBtn"));
        EXPECT_EQ(plays, 1);
        EXPECT_EQ(songAtPlay, r.next);
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_EQ(download(), nullptr);
    }
}

// A next song whose files are not on the device is fetched first.
TEST_F(NewGunDialogTest, ANextSongThatIsNotOnTheDeviceIsFetchedFirst) {
    scratch_.write("data/song_list.csv", songTable({{1, true}, {2, true, true}}));
    start();
    data()->setCurSong(1);
    ASSERT_TRUE(data()->IsNeedDownLoad(2));
    int plays = 0;
    GetGunDialog::openNewGun(11, [&plays] { ++plays; });
    step(15);
    tapNode(findNode(dialog(), "mRewardBtn"));
    ASSERT_NE(download(), nullptr);
    EXPECT_EQ(download()->getSongID(), 2);
    EXPECT_EQ(download()->getSongStr(), "2.mp3");
    EXPECT_EQ(download()->getLocalZOrder(), DownLoadLayer::kZOrder);
    EXPECT_EQ(plays, 0);
    EXPECT_EQ(data()->getCurSong(), 2);
    download()->removeFromParent();
}

TEST_F(NewGunDialogTest, TheCloseButtonOnlyCloses) {
    start();
    data()->setCurSong(88316);
    int plays = 0;
    GetGunDialog::openNewGun(11, [&plays] { ++plays; });
    step(15);
    tapNode(findNode(dialog(), "mCloseBtn"));
    step();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(plays, 0);
    EXPECT_EQ(data()->getCurSong(), 88316);
}

}  // namespace

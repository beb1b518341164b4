/*
 * Tests how GameData loads the gun and skin tables, merges them with the settings store and
 * answers lookups on the result. A test writes the store keys or replacement tables it needs and
 * then calls start(), which destroys the current GameData and loads a new one. The order matters,
 * because ownership, levels and the test group are merged in while loading; a later change to the
 * store needs another load. The remaining tests take the tables away, fill them with garbage, or
 * run a scene to watch the notice of a coming-soon gun.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/gui/TextDialog.h"
#include "GameDataFixture.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace {

using datatest::GameDataTest;

// Takes its setup from GameDataTest, which stores group 1 in mChickenNum before each test, so the
// seven-gun catalog is loaded unless a test changes the group.
class GunSkinCatalog : public GameDataTest {};

TEST_F(GunSkinCatalog, ReadsEveryGunColumn) {
    GameData* data = start();
    ASSERT_EQ(data->getGunCount(), 7);
    const GunModel* g = data->getGunByID(13);
    // The lines below dereference g, so a missing row has to end the test here.
    ASSERT_NE(g, nullptr);
    // The index column starts at 1 while getGunByIndex counts from 0: gun 13 has index 1 but sits
    // at position 0. The two numbers are not interchangeable.
    EXPECT_EQ(g->getGunIndex(), 1);
    EXPECT_EQ(g->getGunName(), "Pistol");
    EXPECT_EQ(g->getGunType(), 0);
    EXPECT_EQ(g->getGunGold(), 0);
    EXPECT_TRUE(g->getGunIsLevel());
    EXPECT_EQ(g->getGunMaxLevel(), 5);
    EXPECT_EQ(g->getGunUpLevel(), 100);
    EXPECT_EQ(g->getGunImage(), "home/g13.png");
    EXPECT_TRUE(g->getGunIs3D());
    EXPECT_EQ(g->getGunImageTop(), "top13.png");
    EXPECT_EQ(g->getGunCurLevel(), 1);
    EXPECT_EQ(g->getGunMusicStr(), "cv/gun-pistol/");
    EXPECT_EQ(g->getGunLevelPng(), "lv13.png");
    EXPECT_EQ(g->getGunChoosePng(), "ch13.png");
    EXPECT_EQ(g->getGunZhunxinPng(), "zx13.png");
    EXPECT_EQ(g->getGun3DC3b(), "p13.c3b");
    EXPECT_FLOAT_EQ(g->getGun3DC3bSc(), 12.5f);
    EXPECT_EQ(g->getGun3DPng(), "t13.jpg");
    EXPECT_EQ(g->getGun3DTopC3b(), "s13.c3b");
    EXPECT_FLOAT_EQ(g->getGun3DTopC3bSc(), 0.9f);
    EXPECT_FLOAT_EQ(g->getGunRotationY(), -140.5f);
    EXPECT_FLOAT_EQ(g->getGunRotationYSc(), 0.2f);
    EXPECT_EQ(g->getGunZxArmature(), "zx_3_1");
    EXPECT_FLOAT_EQ(g->getGunPosX(), 0.25f);
    EXPECT_FLOAT_EQ(g->getGunPosY(), -0.5f);
    EXPECT_FLOAT_EQ(g->getGunRewardExp(), 20.0f);
    EXPECT_EQ(g->getGunNeedStar(), 0);
    EXPECT_FALSE(g->getGunIsChicken());

    // Empty fields keep the defaults.
    const GunModel* uzi = data->getGunByID(11);
    EXPECT_EQ(uzi->getGun3DC3b(), "rhymblast2/Wepon1_shoot.c3b");
    EXPECT_FLOAT_EQ(uzi->getGun3DC3bSc(), 14.0f);
    EXPECT_EQ(uzi->getGun3DPng(), "rhymblast2/Wepon1.jpg");
    EXPECT_EQ(uzi->getGun3DTopC3b(), "rhymblast2/Wepon01.c3b");
    EXPECT_FLOAT_EQ(uzi->getGun3DTopC3bSc(), 1.0f);
    EXPECT_FLOAT_EQ(uzi->getGunRotationY(), -145.0f);
    EXPECT_FLOAT_EQ(uzi->getGunRotationYSc(), 0.11f);
    EXPECT_EQ(uzi->getGunZxArmature(), "zx_1_1");
    EXPECT_FLOAT_EQ(uzi->getGunPosX(), 0.5f);
    EXPECT_FLOAT_EQ(uzi->getGunPosY(), -0.6f);
    EXPECT_FLOAT_EQ(uzi->getGunRewardExp(), 10.0f);
    EXPECT_EQ(data->getGunByID(17)->getGunNeedStar(), 10);
    EXPECT_TRUE(data->getGunByID(16)->getGunIsChicken());
}

// The table's level and 3D columns are inverted: 0 means yes. Gun 13 has both features, gun 11
// only levels, and guns 12 and 18 neither.
TEST_F(GunSkinCatalog, FlagsAreSetByZero) {
    GameData* data = start();
    const struct {
        int id;
        bool isLevel, is3D;
    } cases[] = {{13, true, true}, {11, true, false}, {12, false, false}, {18, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(data->getGunByID(c.id)->getGunIsLevel(), c.isLevel) << c.id;
        EXPECT_EQ(data->getGunByID(c.id)->getGunIs3D(), c.is3D) << c.id;
    }
}

// A stored GunType flag turns a gun's type into 0 at load, and a stored GunLevel replaces the
// table's level only for an upgradable gun. That is why gun 12 loads at level 2 although the store
// says 5.
TEST_F(GunSkinCatalog, OwnershipAndLevelsComeFromTheStore) {
    store()->setBoolForKey("GunType11", true);
    store()->setIntegerForKey("GunLevel11", 4);
    store()->setIntegerForKey("GunLevel13", 3);
    store()->setIntegerForKey("GunLevel12", 5);
    GameData* data = start();
    const struct {
        int id, type, level;
    } cases[] = {
        {11, 0, 4},              // type 3 owned by the player; upgradable: stored level wins
        {13, 0, 3},              // free; upgradable
        {12, 1, 2},              // locked; not upgradable: the table's level
        {14, 2, 1},              // coming soon
        {16, 1, 1}, {18, 0, 1},  // short row: owned, level 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(data->getGunByID(c.id)->getGunType(), c.type) << c.id;
        EXPECT_EQ(data->getGunByID(c.id)->getGunCurLevel(), c.level) << c.id;
    }
    // Type and store are merged during the load, so the list is built again here. Without the
    // flag, gun 11 falls back to the table's type 3.
    store()->removeKey("GunType11");
    data->addGunList();
    EXPECT_EQ(data->getGunByID(11)->getGunType(), 3);
}

TEST_F(GunSkinCatalog, UpgradableGunKeepsItsBoughtLevelWhenTheColumnIsEmpty) {
    // The lone "h" is the header line. The row ends after seven fields, so it has no current level
    // of its own, and the 0 in its sixth field makes the gun upgradable, which lets the stored 3
    // through.
    overrideData("gun.csv", "h\n1,30,Blank,0,0,0,5\n");
    store()->setIntegerForKey("GunLevel30", 3);
    EXPECT_EQ(start()->getGunByID(30)->getGunCurLevel(), 3);
}

TEST_F(GunSkinCatalog, GroupTwoReadsTheChickenGuns) {
    store()->setIntegerForKey("mChickenNum", 2);
    GameData* data = start();
    ASSERT_EQ(data->getGunCount(), 2);
    EXPECT_EQ(data->getGunByIndex(0)->getGunId(), 16);
    EXPECT_TRUE(data->getChickenGun(data->getGunByID(16)));
    EXPECT_FALSE(data->getChickenGun(data->getGunByID(13)));
    // getGunByID gives null for an unknown id, so callers may hand its result straight on only as
    // long as null counts as "no chicken gun".
    EXPECT_FALSE(data->getChickenGun(nullptr));

    store()->setIntegerForKey("mChickenNum", 1);
    data = start();
    // Gun 16 is in this catalog too, with its chicken flag set, so the false below comes from the
    // group and not from the row.
    EXPECT_EQ(data->getGunCount(), 7);
    EXPECT_FALSE(data->getChickenGun(data->getGunByID(16)));  // only in group 2
}

// Seven guns give positions 0 to 6 and three skins give 0 to 2. One step past either end gives
// null, as does an unknown id.
TEST_F(GunSkinCatalog, IndexLookupsStayInsideTheCatalog) {
    GameData* data = start();
    EXPECT_EQ(data->getGunByIndex(0)->getGunId(), 13);
    EXPECT_EQ(data->getGunByIndex(6)->getGunId(), 18);
    EXPECT_EQ(data->getGunByIndex(7), nullptr);
    EXPECT_EQ(data->getGunByIndex(-1), nullptr);
    EXPECT_EQ(data->getGunByID(999), nullptr);
    EXPECT_EQ(data->getSkinByIndex(2)->getSkinId(), 3);
    EXPECT_EQ(data->getSkinByIndex(3), nullptr);
    EXPECT_EQ(data->getSkinByIndex(-1), nullptr);
    EXPECT_EQ(data->getSkinByID(999), nullptr);
}

TEST_F(GunSkinCatalog, SkinOwnershipAndPatterns) {
    // The flag makes skin 2 read as type 0, owned. Skin 3 has no flag and keeps the type 4 of its
    // row.
    store()->setBoolForKey("SkinType2", true);
    GameData* data = start();
    ASSERT_EQ(data->getSkinCount(), 3);
    const SkinModel* candy = data->getSkinByID(2);
    EXPECT_EQ(candy->getSkinIndex(), 2);
    EXPECT_EQ(candy->getSkinName(), "Candy");
    EXPECT_EQ(candy->getSkinType(), 0);
    EXPECT_EQ(candy->getSkinGold(), 500);
    EXPECT_FLOAT_EQ(candy->getSkinSc(), 1.25f);
    EXPECT_EQ(data->getSkinByID(3)->getSkinType(), 4);
    EXPECT_EQ(data->getSkinByID(3)->getSkinNeedStar(), 10);

    // A free skin is stored as owned at every load.
    EXPECT_TRUE(store()->getBoolForKey("SkinType1", false));
    // Removing the key and loading again shows that addSkinList itself does the write, not some
    // one-time step of start-up.
    store()->removeKey("SkinType1");
    data->addSkinList();
    EXPECT_TRUE(store()->getBoolForKey("SkinType1", false));

    // No skin has been chosen yet, so the built-in patterns apply. The number fills each
    // placeholder: 3 gives "kuai_3_3".
    EXPECT_EQ(data->getCurSkinTx(3), "rhymblast2/wf_kuai_3_3.plist");
    EXPECT_EQ(data->getCurSkinImage(2), "rhymblast2/wf1_pic_2.png");
    data->setCurSkin(2);
    EXPECT_EQ(store()->getIntegerForKey("mCurSkin", 0), 2);
    EXPECT_EQ(data->getCurSkinImage(3), "candy_3.png");
    EXPECT_EQ(data->getCurSkinTx(1), "candy_tx_1_1.plist");
    data->setCurSkin(3);  // no effect pattern: the default
    // The effect pattern must return to the built-in one and not keep the candy pattern left over
    // from skin 2.
    EXPECT_EQ(data->getCurSkinTx(5), "rhymblast2/wf_kuai_1_1.plist");
    EXPECT_EQ(data->getCurSkinImage(1), "star_1.png");
    EXPECT_FLOAT_EQ(data->getCurSkinSc(), 0.75f);
    // An unknown skin keeps the loaded patterns but is stored.
    data->setCurSkin(77);
    // The id and the patterns now disagree: getCurSkin answers 77 while the images still come from
    // skin 3.
    EXPECT_EQ(data->getCurSkin(), 77);
    EXPECT_EQ(data->getCurSkinImage(1), "star_1.png");
}

// The patterns come from table data and are filled with a single int, so passing them to printf
// unchanged would let "%s" or "%n" use arguments that were never given. Only integer placeholders
// are replaced: "%s_%n_%d.png" with 7 becomes "%s_%n_7.png".
TEST_F(GunSkinCatalog, PatternsFromDataCannotReadMissingArguments) {
    GameData* data = start();
    const struct {
        const char* pattern;
        const char* result;
    } cases[] = {
        {"a_%d_%d.plist", "a_7_7.plist"},     {"%s_%n_%d.png", "%s_%n_7.png"},
        {"100%%_%03d", "100%_007"},           {"tail%", "tail%"},
        {"no placeholder", "no placeholder"},
    };
    for (const auto& c : cases) {
        data->setCurSkinTx(c.pattern);
        EXPECT_EQ(data->getCurSkinTx(7), c.result) << c.pattern;
    }
}

TEST_F(GunSkinCatalog, MissingTablesGiveEmptyCatalogs) {
    // The paths must be emptied before start(), which is when the tables are read.
    files()->setSearchPaths({});
    GameData* data = start();
    EXPECT_EQ(data->getGunCount(), 0);
    EXPECT_EQ(data->getSkinCount(), 0);
    // The current gun and skin keep their defaults even with empty catalogs, so a current id does
    // not promise that a row exists for it.
    EXPECT_EQ(data->getCurGun(), 13);
    EXPECT_EQ(data->getCurSkin(), 1);
    EXPECT_EQ(data->getCurSkinImage(1), "rhymblast2/wf1_pic_1.png");
    EXPECT_EQ(data->getCurSkinTx(1), "rhymblast2/wf_kuai_1_1.plist");
    EXPECT_FALSE(data->IsAddGunComingSoon(14));
}

TEST_F(GunSkinCatalog, MalformedTablesNeverBreakTheLoaders) {
    datatest::LogCapture log;
    std::string garbage = "header\n";
    // Yields byte values 1 to 255 and never 0. As 113 and 255 share no factor, each run of 255
    // steps hits every value once, commas, quotes and line breaks included.
    for (int i = 0; i < 3000; ++i) garbage.push_back(static_cast<char>(1 + (i * 113) % 255));
    // The newline after the garbage gives the two following rows lines of their own, so they must
    // still load.
    overrideData("gun.csv", garbage + "\n9,77,\"Open,1e999,99999999999,-99999999999\n" +
                                "8,78,Big,5,1,0,9,9,,,,99999999999,,,,,,1e999,,,nan,inf,-inf\n");
    overrideData("skin.csv", garbage + "\n1,5,\"x\n");
    overrideData("rec_list.csv", garbage + "\n" + std::string(100000, '_') + "\n");
    GameData* data = start();
    const GunModel* open = data->getGunByID(77);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->getGunName(), "Open,1e999,99999999999,-99999999999");  // unclosed quote ends the row
    const GunModel* big = data->getGunByID(78);
    ASSERT_NE(big, nullptr);
    // 99999999999 does not fit an int and is held at the largest one instead of wrapping round.
    EXPECT_EQ(big->getGunCurLevel(), 2147483647);
    EXPECT_FLOAT_EQ(big->getGun3DC3bSc(), 0.0f);  // infinite reads as 0
    // A value that is present but not finite reads as 0; the default 0.11 is for empty fields.
    EXPECT_FLOAT_EQ(big->getGunRotationYSc(), 0.0f);
    EXPECT_NE(data->getSkinByID(5), nullptr);
    EXPECT_GT(data->getRecCount(), 0);
    EXPECT_NE(data->getRecListByName("anything"), nullptr);
    // No result is checked from here on: the test passes if these calls come back.
    data->addSongList(true);
    data->getCurTopSongs();  // pools and daily lists made of garbage
}

TEST_F(GunSkinCatalog, ComingSoonGunShowsOneNotice) {
    // The notice becomes a child of the running scene, so a scene has to run before the first tap.
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60.0f);
    GameData* data = start();

    EXPECT_FALSE(data->IsAddGunComingSoon(13));
    EXPECT_FALSE(data->IsAddGunComingSoon(999));
    EXPECT_EQ(scene->getChildByName("mTextDialog"), nullptr);

    EXPECT_TRUE(data->IsAddGunComingSoon(14));
    EXPECT_TRUE(data->IsAddGunComingSoon(14));
    // Counted by hand, because getChildByName returns one node however many share the name.
    int notices = 0;
    for (engine::Node* child : scene->getChildren()) notices += child->getName() == "mTextDialog";
    EXPECT_EQ(notices, 1);
    const engine::Node* dialog = scene->getChildByName("mTextDialog");
    ASSERT_NE(dynamic_cast<const TextDialog*>(dialog), nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), 2111);

    // The notice goes away after its 1.5 s; the next tap shows a new one.
    for (int frame = 0; frame < 95; ++frame) director->mainLoop(1.0f / 60.0f);
    // 95 frames of 1/60 s make about 1.58 s, five frames more than the 90 that 1.5 s takes.
    EXPECT_EQ(scene->getChildByName("mTextDialog"), nullptr);
    EXPECT_TRUE(data->IsAddGunComingSoon(14));
    EXPECT_NE(scene->getChildByName("mTextDialog"), nullptr);
}

}  // namespace

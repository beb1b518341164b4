// Shared set-up of the shop, picker and new-gun dialog tests: the game-test
// environment with a gun and a skin table of the test's own written to the
// scratch data folder (in front of the packaged ones), a finished first
// game, an empty scene running, a count of the "UpdateGold" posts, and
// helpers to find cells and icons by item ID and to tap them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "tests/support/GameTestEnv.h"

namespace gunskintest {

using gametest::kAnalytics;

struct Gun {
    int id;
    std::string name;
    int type = 0;  // 0 owned, 1 locked, 2 coming soon
    int gold = 0;
    bool levels = false;
    int maxLevel = 5;
    int upLevel = 100;
    int needStar = 0;
    bool chicken = false;
    std::string texture = "rhymblast2/Wepon1.jpg";
};

struct Skin {
    int id;
    std::string name;
    int type = 0;
    int gold = 0;
    int needStar = 0;
};

// The gun table: pictures, sounds and models of the content pack, the
// columns above from the rows.
inline std::string gunTable(const std::vector<Gun>& guns) {
    std::ostringstream out;
    out << "GunIndex,GunId,GunName,GunType,GunGold,GunIsLevel,GunMaxLevel,GunUpLevel,GunImage,GunIs3D,"
           "GunImageTop,GunCurLevel,GunMusicStr,GunLevelPng,GunChoosePng,GunZhunxinPng,Gun3DC3b,Gun3DC3bSc,"
           "Gun3DPng,Gun3DTopC3b,Gun3DTopC3bSc,GunRotationY,GunRotationYSc,GunZxArmature,GunPosX,GunPosY,"
           "GunRewardExp,GunNeedStar,GunIsChicken\n";
    int index = 1;
    for (const Gun& g : guns) {
        const int picture = (index - 1) % 8 + 1;
        out << index << ',' << g.id << ',' << g.name << ',' << g.type << ',' << g.gold << ','
            << (g.levels ? 0 : 1) << ',' << g.maxLevel << ',' << g.upLevel << ",home/sy_qiang_" << picture
            << ".png,0,gunlayer/sdqx_qiang_" << picture << ".png,1,cv/gun-pistol/,,,rhymblast2/nzuxin_1.png,"
            << "rhymblast2/Wepon1_shoot.c3b,14.0," << g.texture << ",rhymblast2/Wepon01.c3b,1.0,-145.0,0.11,"
            << "zx_1_1,0.5,-0.6,10.0," << g.needStar << ',' << (g.chicken ? 1 : 0) << '\n';
        ++index;
    }
    return out.str();
}

inline std::string skinTable(const std::vector<Skin>& skins) {
    std::ostringstream out;
    out << "SkinIndex,SkinId,SkinName,SkinType,SkinGold,SkinImage,SkinSc,SkinTx,SkinNeedStar\n";
    int index = 1;
    for (const Skin& s : skins) {
        out << index << ',' << s.id << ',' << s.name << ',' << s.type << ',' << s.gold << ",rhymblast2/wf"
            << (index - 1) % 7 << "_pic_%d.png,1.0,rhymblast2/wf_kuai_%d_%d.plist," << s.needStar << '\n';
        ++index;
    }
    return out.str();
}

// Eight guns: the equipped pistol with levels, a gold gun, a video gun with
// levels, a dear gold gun, a star gun, a coming-soon gun, a chicken gun and
// a cheap gold gun with levels.
inline std::vector<Gun> standardGuns() {
    std::vector<Gun> guns(8, Gun{0, ""});
    guns[0] = {13, "Pistol", 0, 0, true, 5, 100};
    guns[0].texture = "rhymblast2/Wepon3.jpg";
    guns[1] = {11, "Uzi", 1, 300};
    guns[2] = {12, "AK", 1, 0, true, 5, 0};
    guns[3] = {14, "M4", 1, 800, true};
    guns[4] = {15, "Scar", 1, 0, false, 5, 100, 30};
    guns[5] = {18, "Rail", 2};
    guns[6] = {16, "Sweet", 1, 1200, false, 5, 100, 0, true};
    guns[7] = {17, "Sniper", 1, 200, true, 3, 50};
    return guns;
}

// Six skins: the equipped classic, a gold skin, a video skin, a star skin and
// two more gold skins.
inline std::vector<Skin> standardSkins() {
    return {{1, "Classic", 0},    {0, "Candy", 1, 500},   {2, "Neon", 1, 0},
            {4, "Lava", 1, 0, 9}, {3, "Crystal", 1, 400}, {5, "Galaxy", 1, 600}};
}

class GunSkinTest : public gametest::GameTest {
protected:
    explicit GunSkinTest(const std::string& tag) : GameTest(tag, 7) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        scene_ = gametest::runEmptyScene();
        engine::NotificationCenter::getInstance()->addObserver(
            this, [this](engine::Ref*) { ++goldPosts_; }, "UpdateGold");
    }

    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        GameTest::TearDown();
    }

    void storeDefaults() override {
        store()->setIntegerForKey("mChickenNum", 1);
        store()->setBoolForKey("mFirstGame", false);
        store()->setIntegerForKey("mRewardType", 1);
    }

    void writeGuns(const std::vector<Gun>& guns) { scratch_.write("data/gun.csv", gunTable(guns)); }
    void writeSkins(const std::vector<Skin>& skins) { scratch_.write("data/skin.csv", skinTable(skins)); }

    // Forgets what earlier rows of a table test bought, levelled and
    // equipped.
    void forgetItems() {
        for (int id = 0; id < 40; ++id) {
            for (const char* key : {"GunType%d", "SkinType%d", "GunLevel%d"})
                store()->removeKey(ozk_formatText(key, id));
        }
        for (const char* key : {"mCurGun", "mCurSkin", "Gold"}) store()->removeKey(key);
    }

    // A start of the game on the current store and tables, with the song
    // catalog, `stars` stars and `gold` gold; the recorders are emptied.
    GameData* start(int stars = 0, int gold = 0) {
        GameData::destroyInstance();
        GameData* gameData = GameData::getInstance();
        gameData->addSongList(true);
        gameData->setStarsNum(stars);
        gameData->setGoldNum(gold);
        forgetRecords();
        goldPosts_ = 0;
        return gameData;
    }

    // The analytics events since the last look, as "name|keys|values".
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const engine::JavaCall& call : java_->takeCalls()) {
            if (call.className == kAnalytics && call.method.rfind("trackEvent", 0) == 0) {
                out.push_back(joinArgs(call));
            }
        }
        return out;
    }
    // Only the "unlock_gun" and "unlock_block" events since the last look.
    std::vector<std::string> unlockEvents() {
        std::vector<std::string> out;
        for (const std::string& e : events()) {
            if (e.rfind("unlock_", 0) == 0) out.push_back(e);
        }
        return out;
    }

    // A tap at the node's centre, and the frame that delivers a button's
    // click.
    void tapNode(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        tap(centreOf(node));
        step();
    }

    // The child of `parent` tagged `tag` (and named `name` when given).
    static MySprite* taggedChild(engine::Node* parent, int tag, const std::string& name = "") {
        if (parent == nullptr) return nullptr;
        for (engine::Node* child : parent->getChildren()) {
            if (child->getTag() == tag && (name.empty() || child->getName() == name)) {
                return dynamic_cast<MySprite*>(child);
            }
        }
        return nullptr;
    }

    engine::Node* sceneChild(const std::string& name) const { return scene_->getChildByName(name); }
    int sceneCount(const std::string& name) const {
        int n = 0;
        for (engine::Node* child : scene_->getChildren()) n += child->getName() == name;
        return n;
    }
    static float rotationY(const engine::Node* node) { return node->getRotation3D().y; }

    int goldPosts_ = 0;
};

}  // namespace gunskintest

// Shared set-up of the results tests: the game-test environment with the
// fixture catalogs of this folder in front of the packaged resources (a data
// table written to the scratch directory shadows the fixture one), a fresh
// simulated Java side whose adverts answer 1.0 s of game time after they are
// shown, the advert callbacks registered, an empty scene running, and
// counters of the "UpdateGold" / "UpdateStars" posts.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/results/GameOver.h"
#include "Classes/results/TopBarLayer.h"
#include "engine/scene/Label.h"
#include "tests/support/GameTestEnv.h"

namespace resultstest {

using gametest::kAdmob;
using gametest::kAnalytics;
using gametest::kFrame;

// The gun table header and one row with the columns these tests care about
// (the rest keep their defaults).
inline std::string gunHeader() {
    return "GunIndex,GunId,GunName,GunType,GunGold,GunIsLevel,GunMaxLevel,GunUpLevel,GunImage,GunIs3D,"
           "GunImageTop,GunCurLevel,GunMusicStr,GunLevelPng,GunChoosePng,GunZhunxinPng,Gun3DC3b,Gun3DC3bSc,"
           "Gun3DPng,Gun3DTopC3b,Gun3DTopC3bSc,GunRotationY,GunRotationYSc,GunZxArmature,GunPosX,GunPosY,"
           "GunRewardExp,GunNeedStar,GunIsChicken\n";
}
inline std::string gunRow(int index, int id, const std::string& name, int type, float rewardExp,
                          int needStar = 0, const std::string& image = "") {
    std::ostringstream row;
    row << index << ',' << id << ',' << name << ',' << type << ",0,0,5,100," << image
        << ",0,,1,,,,,,,,,,,,,,," << rewardExp << ',' << needStar << ",0\n";
    return row.str();
}

class ResultsTest : public gametest::GameTest {
protected:
    ResultsTest() : GameTest("results", 11) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        MobileAdsLibrary::registerNativeCallbacks();
        scene_ = gametest::runEmptyScene();

        engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
        center->addObserver(
            this, [this](engine::Ref*) { ++goldPosts_; }, "UpdateGold");
        center->addObserver(
            this, [this](engine::Ref*) { ++starPosts_; }, "UpdateStars");
    }

    // The fixture catalogs of this folder in front of the packaged resources.
    std::vector<std::string> searchPaths() const override {
        return {std::string(RB_SOURCE_DIR) + "/tests/game/results/fixtures/", gametest::resourcesDir()};
    }

    void storeDefaults() override {
        // A test group and a finished first game, so the start-up draws
        // nothing.
        store()->setIntegerForKey("mChickenNum", 1);
        store()->setBoolForKey("mFirstGame", false);
        // The one-time gift already given; the gift tests take it back.
        store()->setIntegerForKey("mRewardType", 1);
    }

    // Shadows a fixture table (before start()).
    void writeData(const std::string& name, const std::string& text) { scratch_.write("data/" + name, text); }

    // A start of the game on the current store, with the song catalog, and
    // the recorders emptied.
    GameData* start() {
        GameData::destroyInstance();
        GameData* gameData = GameData::getInstance();
        gameData->addSongList(true);
        forgetRecords();
        goldPosts_ = 0;
        starPosts_ = 0;
        return gameData;
    }

    // A game-over screen on the scene for the current song with these
    // results; the callbacks count their calls.
    GameOver* openGameOver(int stars, int score = 1000, int diamonds = 0, int processed = 50,
                           int noteCount = 100) {
        GameOver* over = GameOver::create();
        over->setResultData({processed, noteCount, stars, diamonds, score, 11, 22, 33});
        over->setContinueCallback([this](engine::Ref*) { ++continues_; });
        over->setHomeSceneCallback([this](engine::Ref*) { ++homes_; });
        scene_->addChild(over, 100, "mGameOver");
        over->initView();
        return over;
    }

    // The top bar where the home scene puts it, publishing its star icon.
    TopBarLayer* addTopBar() {
        TopBarLayer* bar = TopBarLayer::create();
        const engine::Size win = ozk_WinSize();
        bar->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
        bar->setPosition(win.width * 0.5f, win.height - bar->getContentSize().height - 7.0f);
        scene_->addChild(bar, 200, "mTopBarLayer");
        bar->onStarsIconPos();
        return bar;
    }

    // The node's content box in window coordinates.
    static engine::Rect worldBox(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->getNodeToWorldTransform().applyToRect(engine::Rect(0, 0, size.width, size.height));
    }

    // A descendant by a path of names ("overPrompt/mGunNode/mGunNodeBar").
    static engine::Node* find(engine::Node* from, const std::string& path) {
        std::stringstream parts(path);
        std::string name;
        while (from != nullptr && std::getline(parts, name, '/')) from = from->getChildByName(name);
        return from;
    }
    static std::string textOf(engine::Node* node) { return node != nullptr ? node->inspectText() : "<none>"; }

    // The analytics events since the last look: "name", "name|key|value" or
    // "name|keys|values".
    std::vector<std::string> takeEvents() {
        std::vector<std::string> out;
        for (const engine::JavaCall& call : takeJava()) {
            if (call.className == kAnalytics && call.method.rfind("trackEvent", 0) == 0) {
                out.push_back(joinArgs(call));
            }
        }
        return out;
    }
    // The Java calls since the last look (analytics included).
    std::vector<engine::JavaCall> takeJava() {
        std::vector<engine::JavaCall> calls = java_->takeCalls();
        for (engine::JavaCall& call : calls) seen_.push_back(call);
        return calls;
    }
    // Every Java call of a method so far (takeJava or takeEvents included).
    std::vector<engine::JavaCall> callsOf(const std::string& method) {
        takeJava();
        std::vector<engine::JavaCall> out;
        for (const engine::JavaCall& call : seen_) {
            if (call.method == method) out.push_back(call);
        }
        return out;
    }
    static int countOf(const std::vector<std::string>& list, const std::string& item) {
        int n = 0;
        for (const std::string& s : list) n += s == item;
        return n;
    }

    std::vector<engine::JavaCall> seen_;
    int goldPosts_ = 0;
    int starPosts_ = 0;
    int continues_ = 0;
    int homes_ = 0;
};

}  // namespace resultstest

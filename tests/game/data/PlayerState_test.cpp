/*
 * Tests the player's saved state in GameData: what start-up reads, corrects and writes, and how
 * the setters clamp, store and report values. A test prepares the settings store, calls start() to
 * replace the GameData instance on that same store, and compares the getters with the raw keys,
 * since the value in memory and the stored one may differ on purpose. Where reports to the Java
 * side matter, a JavaRecording must exist before the call that sends them. The fixture fixes the
 * clock and the random seed, which keeps day counts and the group draw repeatable.
 */
#include <gtest/gtest.h>

#include <string>

#include "GameDataFixture.h"
#include "JavaRecording.h"
#include "engine/audio/AudioEngine.h"

namespace {

using datatest::GameDataTest;
using datatest::kDay;
using datatest::kSundayNoon;

// The fixture stores group 1 before each test, so a test of a first launch has to call
// emptyStore() before start(); otherwise no group would be drawn.
class PlayerState : public GameDataTest {};

TEST_F(PlayerState, FirstLaunchOnAnEmptyStore) {
    emptyStore();
    datatest::JavaRecording java;
    GameData* data = start();

    EXPECT_EQ(data->getGoldNum(), 0);
    EXPECT_TRUE(data->getFirstGame());
    // The group is drawn at random, so the checks follow whichever one came out: the stored key,
    // the reported letter and the default gun must all agree with it.
    const int group = data->getChickenNum();
    ASSERT_TRUE(group == 1 || group == 2) << group;
    EXPECT_EQ(store()->getIntegerForKey("mChickenNum", 0), group);
    EXPECT_EQ(java.userProperty("chickentest"), group == 2 ? "chickentest_b" : "chickentest_a");
    EXPECT_EQ(data->getCurGun(), group == 2 ? 16 : 13);
    EXPECT_FALSE(store()->hasKey("mCurGun"));  // the default needs no write
    EXPECT_EQ(data->getCurSkin(), 1);
    EXPECT_EQ(data->getSensitivityNum(), -4);
    EXPECT_FLOAT_EQ(data->getCheckTime(), 0.12f);
    EXPECT_FLOAT_EQ(data->getBgmVolume(), 0.8f);
    EXPECT_FLOAT_EQ(data->getGunMusicVolume(), 0.6f);
    EXPECT_FLOAT_EQ(data->getGunUnlockProgress(), 0.0f);
    EXPECT_TRUE(data->getIsVoiceEnable());
    EXPECT_TRUE(data->getNewUser());
    EXPECT_TRUE(data->getShowGunLayer());
    EXPECT_EQ(data->getCurSong(), 88316);
    EXPECT_EQ(data->getSongType(), 0);
    for (float offset : data->songListOffsetY) EXPECT_FLOAT_EQ(offset, 99999.0f);
    EXPECT_EQ(data->getStarsIconPos(), engine::Vec2(540.0f, 1260.0f));
    EXPECT_EQ(java.userProperty("lifetime"), "1");
    // The time of the first start is kept in whole seconds, and the "lifetime" day count is
    // measured from it.
    EXPECT_EQ(store()->getIntegerForKey("mCurFirstUserTimepNum", -1), static_cast<int>(kSundayNoon));
    // The new-user flag is cleared, and stored cleared, at every start-up.
    EXPECT_FALSE(data->getIsNewUser());
    EXPECT_TRUE(store()->hasKey("mIsNewUser"));
    // The default passed in is the opposite of the expected value, so a missing key cannot pass
    // for a stored false. Defaults such as -1 and -12345 in these tests serve the same end.
    EXPECT_FALSE(store()->getBoolForKey("mIsNewUser", true));
    // Start-up writes the volumes to the audio engine.
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.8f);
    // The effects volume is 0.5 and not the 0.6 of the gun volume: the two are separate values.
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->getEffectsVolume(), 0.5f);
}

// Gold in the store without mFirstGame marks a player from before that key, so start-up stores the
// flag as false. Such a player stays out of the draw: the group is 0, and neither a key nor a
// property is written for it.
TEST_F(PlayerState, GoldWithoutFirstGameFlagMeansAReturningPlayer) {
    emptyStore();
    store()->setIntegerForKey("Gold", 5);
    datatest::JavaRecording java;
    GameData* data = start();
    EXPECT_FALSE(data->getFirstGame());
    EXPECT_TRUE(store()->hasKey("mFirstGame"));
    EXPECT_FALSE(store()->getBoolForKey("mFirstGame", true));
    EXPECT_EQ(data->getChickenNum(), 0);
    EXPECT_FALSE(store()->hasKey("mChickenNum"));
    EXPECT_EQ(java.userProperty("chickentest"), "");
    EXPECT_EQ(data->getCurGun(), 13);
}

TEST_F(PlayerState, TestGroupIsDrawnOnceFromTheSeedAndKept) {
    // Both groups occur over a handful of seeds, each seed always gives the
    // same group, and a drawn group survives restarts.
    bool seen[3] = {false, false, false};
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        // The key has to go before each draw, because a stored group is kept and nothing is drawn.
        store()->removeKey("mChickenNum");
        engine::Random::getInstance()->seed(seed);
        const int first = start()->getChickenNum();
        store()->removeKey("mChickenNum");
        engine::Random::getInstance()->seed(seed);
        EXPECT_EQ(start()->getChickenNum(), first) << seed;
        // Slot 0 is there so that a draw of 0, the group of returning players, is noticed below.
        seen[first] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2]);
    EXPECT_FALSE(seen[0]);

    // Group 2 is written by hand here, so this part does not depend on what the seeds gave.
    store()->setIntegerForKey("mChickenNum", 2);
    EXPECT_EQ(start()->getChickenNum(), 2);
    EXPECT_EQ(start()->getCurGun(), 16);
    EXPECT_EQ(store()->getIntegerForKey("mChickenNum", 0), 2);
}

// The lifetime is the number of full days since the first start plus one. One second short of a
// day is still "1", exactly 86400 s gives "2", and 3.5 days give 3 + 1 = "4".
TEST_F(PlayerState, LifetimeCountsDaysFromTheFirstStart) {
    struct Case {
        double elapsed;
        const char* lifetime;
    };
    const Case cases[] = {{0.0, "1"}, {kDay - 1.0, "1"}, {kDay, "2"}, {3.5 * kDay, "4"}, {30 * kDay, "31"}};
    // Writes the time stamp that the starts in the loop measure from.
    start();
    for (const Case& c : cases) {
        engine::Clock::setFixedStart(kSundayNoon + c.elapsed);
        // A new recorder in each round keeps the answer of the round before from being read again.
        datatest::JavaRecording java;
        start();
        EXPECT_EQ(java.userProperty("lifetime"), c.lifetime) << c.elapsed;
        // If a later start wrote this key again, the count would drop back to 1.
        EXPECT_EQ(store()->getIntegerForKey("mCurFirstUserTimepNum", -1), static_cast<int>(kSundayNoon));
    }
}

TEST_F(PlayerState, SettersClampAndStore) {
    GameData* data = start();
    struct IntCase {
        void (GameData::*set)(int);
        int (GameData::*get)();
        const char* key;
        int input, expected;
    };
    // The limits are 0 to 999999 for gold, 0 to 9999 for aid kits and -10 to 40 for the
    // sensitivity. The cases go past both ends, and for gold and sensitivity also try a value
    // inside that must pass unchanged.
    const IntCase ints[] = {
        {&GameData::setGoldNum, &GameData::getGoldNum, "Gold", 1000000, 999999},
        {&GameData::setGoldNum, &GameData::getGoldNum, "Gold", -3, 0},
        {&GameData::setGoldNum, &GameData::getGoldNum, "Gold", 420, 420},
        {&GameData::setAidkitNum, &GameData::getAidkitNum, "mAidkitNum", 10000, 9999},
        {&GameData::setAidkitNum, &GameData::getAidkitNum, "mAidkitNum", -1, 0},
        {&GameData::setSensitivityNum, &GameData::getSensitivityNum, "mSensitivityNum", 55, 40},
        {&GameData::setSensitivityNum, &GameData::getSensitivityNum, "mSensitivityNum", -11, -10},
        {&GameData::setSensitivityNum, &GameData::getSensitivityNum, "mSensitivityNum", 7, 7},
    };
    for (const IntCase& c : ints) {
        (data->*c.set)(c.input);
        EXPECT_EQ((data->*c.get)(), c.expected) << c.key << " " << c.input;
        // The store must hold the clamped value as well, so clamping has to come before the write.
        EXPECT_EQ(store()->getIntegerForKey(c.key, -12345), c.expected) << c.key << " " << c.input;
    }

    struct FloatCase {
        void (GameData::*set)(float);
        float (GameData::*get)();
        const char* key;
        float input, expected;
    };
    // Both volumes run from 0 to 1, while the unlock progress is a percentage from 0 to 100.
    const FloatCase floats[] = {
        {&GameData::setBgmVolume, &GameData::getBgmVolume, "mBgmVolume", 1.7f, 1.0f},
        {&GameData::setBgmVolume, &GameData::getBgmVolume, "mBgmVolume", -0.5f, 0.0f},
        {&GameData::setBgmVolume, &GameData::getBgmVolume, "mBgmVolume", 0.25f, 0.25f},
        {&GameData::setGunMusicVolume, &GameData::getGunMusicVolume, "mGunMusicVolume", 2.0f, 1.0f},
        {&GameData::setGunMusicVolume, &GameData::getGunMusicVolume, "mGunMusicVolume", -1.0f, 0.0f},
        {&GameData::setGunUnlockProgress, &GameData::getGunUnlockProgress, "mGunUnlockProgressNew", 130.0f,
         100.0f},
        {&GameData::setGunUnlockProgress, &GameData::getGunUnlockProgress, "mGunUnlockProgressNew", -5.0f,
         0.0f},
        {&GameData::setGunUnlockProgress, &GameData::getGunUnlockProgress, "mGunUnlockProgressNew", 42.5f,
         42.5f},
    };
    for (const FloatCase& c : floats) {
        (data->*c.set)(c.input);
        EXPECT_FLOAT_EQ((data->*c.get)(), c.expected) << c.key << " " << c.input;
        EXPECT_FLOAT_EQ(store()->getFloatForKey(c.key, -12345.0f), c.expected) << c.key << " " << c.input;
    }

    // The music volume also reaches the audio engine; the gun volume does not.
    engine::AudioEngine::getInstance()->setEffectsVolume(0.3f);
    data->setBgmVolume(1.7f);
    // 0.9 differs from the 0.3 set as effects volume above, so a write to the engine would show in
    // the last check.
    data->setGunMusicVolume(0.9f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance()->getEffectsVolume(), 0.3f);

    // The latency offset has no limits.
    data->setCheckTime(-2.5f);
    EXPECT_FLOAT_EQ(store()->getFloatForKey("mCheckTime", 0.0f), -2.5f);
}

// The store can hold values that the setters would never write, so the limits must hold for loaded
// values too, not just for newly set ones.
TEST_F(PlayerState, OutOfRangeStoredValuesAreClampedWhenRead) {
    store()->setIntegerForKey("Gold", 5000000);
    store()->setIntegerForKey("mAidkitNum", -8);
    store()->setIntegerForKey("mSensitivityNum", 99);
    store()->setFloatForKey("mBgmVolume", 3.0f);
    store()->setFloatForKey("mGunMusicVolume", -1.0f);
    store()->setFloatForKey("mGunUnlockProgressNew", 250.0f);
    GameData* data = start();
    EXPECT_EQ(data->getGoldNum(), 999999);
    EXPECT_EQ(data->getAidkitNum(), 0);
    EXPECT_EQ(data->getSensitivityNum(), 40);
    EXPECT_FLOAT_EQ(data->getBgmVolume(), 1.0f);
    EXPECT_FLOAT_EQ(data->getGunMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(data->getGunUnlockProgress(), 100.0f);
    // Not written back until the next set.
    EXPECT_EQ(store()->getIntegerForKey("Gold", 0), 5000000);

    data->setStarsNum(-4);
    EXPECT_EQ(data->getStarsNum(), 0);
    // 7 is not accepted as a song type and 0 is read back, while 4 is taken over.
    data->setSongType(7);
    EXPECT_EQ(data->getSongType(), 0);
    data->setSongType(4);
    EXPECT_EQ(data->getSongType(), 4);
}

TEST_F(PlayerState, MovePosScFollowsTheStep) {
    GameData* data = start();
    const struct {
        int step;
        float factor;
    } cases[] = {{40, 3.5f}, {-10, 1.0f}, {-4, 1.3f}, {0, 1.5f}, {100, 3.5f}, {-50, 1.0f}};
    for (const auto& c : cases) EXPECT_NEAR(data->getMovePosSc(c.step), c.factor, 1e-6f) << c.step;
}

// Setting the value that is already current writes nothing. A missing mCurGun therefore means the
// default gun, which depends on the group: 16 in group 2, otherwise 13.
TEST_F(PlayerState, WritesOnlyOnChange) {
    GameData* data = start();
    data->setCurGun(data->getCurGun());
    data->setCurGameNum(data->getCurGameNum());
    data->setEvaluationState(true);
    EXPECT_FALSE(store()->hasKey("mCurGun"));
    EXPECT_FALSE(store()->hasKey("mCurGameNum"));
    EXPECT_FALSE(store()->hasKey("mEvaluationState"));

    data->setCurGun(11);
    data->setCurGameNum(3);
    data->setEvaluationState(false);
    EXPECT_EQ(store()->getIntegerForKey("mCurGun", 0), 11);
    EXPECT_EQ(store()->getIntegerForKey("mCurGameNum", 0), 3);
    EXPECT_FALSE(store()->getBoolForKey("mEvaluationState", true));
}

TEST_F(PlayerState, StoredValuesSurviveARestart) {
    {
        // The next start() destroys this instance, so the block keeps the old pointer from being
        // used after that.
        GameData* data = start();
        data->setGoldNum(77);
        data->setIsVoiceEnable(false);
        data->setShowGunLayer(false);
        data->setRewardType(1);
        data->setSensitivityNum(12);
        data->setCheckTime(0.2f);
        data->setIsRate(true);
        data->setLikeSongsNum(9);
        // Takes no value: each call adds one, so the two calls read back as 2 after the restart.
        data->setSongUnlockNum();
        data->setSongUnlockNum();
        data->setUserStartGameNum(4);
        data->setLastSong(1002);
        data->setCurRecStr("1_2_3");
        data->setCurRecCount(2);
        data->setCurGameNum(2);
        data->setNewUser(false);
        EXPECT_TRUE(data->getNewUser());  // the member keeps the start-up value
    }
    GameData* data = start();
    EXPECT_EQ(data->getGoldNum(), 77);
    EXPECT_FALSE(data->getIsVoiceEnable());
    EXPECT_FALSE(data->getShowGunLayer());
    EXPECT_EQ(data->getRewardType(), 1);
    EXPECT_EQ(data->getSensitivityNum(), 12);
    EXPECT_FLOAT_EQ(data->getCheckTime(), 0.2f);
    EXPECT_TRUE(data->getIsRate());
    EXPECT_EQ(data->getLikeSongsNum(), 9);
    EXPECT_EQ(data->getSongUnlockNum(), 2);
    EXPECT_EQ(data->getUserStartGameNum(), 4);
    EXPECT_EQ(data->getLastSong(), 1002);
    EXPECT_EQ(data->getCurRecStr(), "1_2_3");
    EXPECT_EQ(data->getCurRecCount(), 2);
    EXPECT_EQ(data->getCurGameNum(), 2);
    // setNewUser wrote only to the store, so its false shows up only after the restart.
    EXPECT_FALSE(data->getNewUser());
    EXPECT_FALSE(data->getFirstGame());  // gold 77
}

TEST_F(PlayerState, SettersReportAnalyticsProperties) {
    GameData* data = start();
    // Created after start(), so only the setters below are recorded. The gold is reported after
    // clamping, 999999 for 1234567, and the song total after the increment.
    datatest::JavaRecording java;
    data->setGoldNum(1234567);
    data->setUserStartGameNum(3);
    data->setSongUnlockNum();
    EXPECT_EQ(java.userProperty("diamond_total"), "999999");
    EXPECT_EQ(java.userProperty("play_total"), "3");
    EXPECT_EQ(java.userProperty("song_total"), "1");
}

TEST_F(PlayerState, RecommendationQueueResetsItsCount) {
    GameData* data = start();
    data->setCurRecCount(3);
    // Setting the string, here to an empty one, puts the count back to 0 in memory and in the
    // store. A count meant to last must be set after the string, as the restart test does.
    data->setCurRecStr("");
    EXPECT_EQ(data->getCurRecCount(), 0);
    EXPECT_EQ(store()->getIntegerForKey("mCurRecCount", -1), 0);
    EXPECT_TRUE(store()->hasKey("mCurRecStr"));
    // The empty string is stored under its key, not removed; a missing key would give the "x".
    EXPECT_EQ(store()->getStringForKey("mCurRecStr", "x"), "");
}

TEST_F(PlayerState, GroupTwoHidesThePlayLayerCount) {
    store()->setIntegerForKey("mChickenNum", 2);
    store()->setIntegerForKey("mCurGameNum", 5);
    GameData* data = start();
    // Group 2 reads 0 although 5 is stored. The stored value is left alone and shows again once
    // the group is 1.
    EXPECT_EQ(data->getCurGameNum(), 0);
    store()->setIntegerForKey("mChickenNum", 1);
    EXPECT_EQ(start()->getCurGameNum(), 5);
}

// The flag ends up false here just as on a first launch, so a started game makes no difference to
// the result.
TEST_F(PlayerState, NewUserFlagOfAPlayerWhoStartedGames) {
    store()->setIntegerForKey("mUserStartGameNum", 2);
    GameData* data = start();
    EXPECT_FALSE(data->getIsNewUser());
    EXPECT_FALSE(store()->getBoolForKey("mIsNewUser", true));
    data->setIsNewUser(true);  // acts only while the flag is still true
    EXPECT_FALSE(data->getIsNewUser());
    EXPECT_FALSE(store()->getBoolForKey("mIsNewUser", true));
}

// Dots are dropped, capitals become small letters and the result is cut at 32 characters; digits,
// hyphens and underscores stay. In the long identifier the cut falls inside "Identifier" and
// leaves "identif".
TEST_F(PlayerState, PageNameFromThePackageIdentifier) {
    GameData* data = start();
    const struct {
        std::string info, name;
    } cases[] = {
        {"", ""},
        {"cn.Kelpmoor.Rhymblast2", "cnkelpmoorrhymblast2"},
        {"Com.Example.Very.Long.Package.Identifier.Forty", "comexampleverylongpackageidentif"},
        {"....", ""},
        {"A.B-C_d9", "ab-c_d9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(data->getNewPageName(c.info), c.name) << c.info;
        EXPECT_LE(data->getNewPageName(c.info).size(), 32u);
    }
}

TEST_F(PlayerState, PageNameIsAskedOfTheJavaSideUntilKnown) {
    datatest::JavaRecording java;
    GameData* data = start();
    // An empty answer is not kept, so the next call asks again. The first answer that gives a name
    // is kept, whatever the Java side says later.
    EXPECT_EQ(data->getCurPageName(), "");
    java.answerPageInfo("cn.Kelpmoor.Game");
    EXPECT_EQ(data->getCurPageName(), "cnkelpmoorgame");
    java.answerPageInfo("other.Page");
    EXPECT_EQ(data->getCurPageName(), "cnkelpmoorgame");  // cached once known
}

TEST_F(PlayerState, StartUpRepairsAnUnknownGunAndSkin) {
    // The gold set below makes this a returning player, so no group is drawn and the default gun
    // is surely 13; a drawn group 2 would make it 16.
    emptyStore();
    store()->setIntegerForKey("Gold", 1);  // group 0
    store()->setIntegerForKey("mCurGun", 999);
    store()->setIntegerForKey("mCurSkin", 999);
    GameData* data = start();
    EXPECT_EQ(data->getCurGun(), 13);
    // The repaired gun is written back at once, unlike the skin, which is corrected only in
    // memory.
    EXPECT_EQ(store()->getIntegerForKey("mCurGun", 0), 13);
    EXPECT_EQ(data->getCurSkin(), 1);
    EXPECT_EQ(store()->getIntegerForKey("mCurSkin", 0), 999);  // not written back
    EXPECT_EQ(data->getCurSkinImage(2), "rhymblast2/wf1_pic_2.png");

    // Known ids must come through the repair unchanged, and start-up alone, without a call to
    // setCurSkin, has to load the patterns and scale of skin 2.
    store()->setIntegerForKey("mCurGun", 12);
    store()->setIntegerForKey("mCurSkin", 2);
    data = start();
    EXPECT_EQ(data->getCurGun(), 12);
    EXPECT_EQ(data->getCurSkin(), 2);
    EXPECT_EQ(data->getCurSkinImage(4), "candy_4.png");
    EXPECT_FLOAT_EQ(data->getCurSkinSc(), 1.25f);
}

}  // namespace

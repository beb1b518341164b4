/*
 * Checks how AdData takes its interstitial pacing from a JSON configuration on the test server and
 * then grants or refuses adverts by it. A test serves the configuration, waits for the completion
 * line in the log and steps frames to move the pacing timer. Game requests need a count and the
 * interval, tab requests a switch, the interval and a daily limit, new-player requests a count
 * alone. AdData is a singleton whose day and tab count live in the settings store, so table-driven
 * tests destroy it before each case and set the store before it is created again.
 */
#include "Classes/net/AdData.h"

#include <gtest/gtest.h>

#include <string>

#include "NetTestEnv.h"
#include "support/QueuePump.h"
#include "tools/content_server/FaultPlan.h"

namespace {

using nettest::NetTest;

constexpr const char* kConfigPath = "Rhymblast2_ServerConfig.json";
constexpr int kFramesPerSecond = 60;

struct Pacing {
    float adTime;
    int playCount;
    int mainTab;
    int mainTabLimit;
    int nuPlayCount;
};

bool operator==(const Pacing& a, const Pacing& b) {
    return a.adTime == b.adTime && a.playCount == b.playCount && a.mainTab == b.mainTab &&
           a.mainTabLimit == b.mainTabLimit && a.nuPlayCount == b.nuPlayCount;
}

std::ostream& operator<<(std::ostream& out, const Pacing& p) {
    return out << "{" << p.adTime << ", " << p.playCount << ", " << p.mainTab << ", " << p.mainTabLimit
               << ", " << p.nuPlayCount << "}";
}

// The pacing before any configuration: 15 s, every game request counts as enough, tabs off with a
// limit of 0, new players from the second request. It is also the expected result wherever a
// configuration can't be used.
const Pacing kDefaults = {15.0f, 1, 0, 0, 2};

class AdDataTest : public NetTest {
protected:
    static AdData* ads() { return AdData::getInstance(); }

    static Pacing pacing() {
        AdData* a = ads();
        return {a->getServerAdTime(), a->getServerPlayCount(), a->getServerMainTab(),
                a->getServerMainTabLimit(), a->getServerNuPlayCount()};
    }

    // Starts the configuration request and steps frames until it completed.
    void fetchConfiguration() {
        ads()->onServerConfiguration(kConfigPath, "", "");
        // This line is logged after a failed request too, so the missing-file, error-status and
        // bad-signature cases can wait for it as well.
        ASSERT_TRUE(stepUntil([this] { return logged("AdData--------1"); }));
    }

    // The same with the completion delivered between frames, so that no game
    // time passes for the pacing timer.
    void loadConfiguration(const std::string& members) {
        // The argument is the inside of the object: "mServerPlayCount":"2" becomes
        // {"ServerConfiguration":{"mServerPlayCount":"2"}}.
        serve(kConfigPath, R"({"ServerConfiguration":{)" + members + "}}");
        // Without this, the completion line of an earlier load would end the wait at once.
        clearLog();
        const uint64_t frames = engine::Director::getInstance()->getTotalFrames();
        ads()->onServerConfiguration(kConfigPath, "", "");
        ASSERT_TRUE(rbtest::pumpUntil([this] { return logged("AdData--------1"); }));
        // Guards the timing tests: one frame stepped here would shift their exact 15 s boundaries.
        ASSERT_EQ(engine::Director::getInstance()->getTotalFrames(), frames);
    }

    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number doesn't lose
    // one; 14 s gives 840 frames.
    void runSeconds(double seconds) { stepFrames(static_cast<int>(seconds * kFramesPerSecond + 0.5)); }
};

TEST_F(AdDataTest, ServerConfigurationSetsThePacing) {
    struct Case {
        const char* name;
        const char* body;  // null: no file on the server
        int failStatus;    // >0: the server answers with this error status
        Pacing expected;
    };
    // A member that is absent, or is an array or null, keeps its default, while the others still
    // apply. Strings are read up to the first unusable character, so "12abc" gives 12 and "8.25s"
    // gives 8.25. A body that doesn't parse changes nothing, even if a valid member comes before
    // the break.
    const Case cases[] = {
        {"all members",
         R"({"ServerConfiguration":{"mServerAdTime":"30.5","mServerPlayCount":"3","mServerMainTab":"1",
             "mServerMainTabLimit":"4","mServerNuPlayCount":"5"}})",
         0,
         {30.5f, 3, 1, 4, 5}},
        {"some members",
         R"({"ServerConfiguration":{"mServerPlayCount":"0","mServerMainTab":"1"}})",
         0,
         {15.0f, 0, 1, 0, 2}},
        {"digits up to the first non-digit",
         R"({"ServerConfiguration":{"mServerPlayCount":"12abc",
             "mServerMainTabLimit":"x7","mServerAdTime":"8.25s"}})",
         0,
         {8.25f, 12, 0, 0, 2}},
        {"plain numbers",
         R"({"ServerConfiguration":{"mServerAdTime":20,"mServerNuPlayCount":4}})",
         0,
         {20.0f, 1, 0, 0, 4}},
        {"other types kept", R"({"ServerConfiguration":{"mServerPlayCount":[3],"mServerMainTab":null}})", 0,
         kDefaults},
        {"no ServerConfiguration", R"({"mServerPlayCount":"3"})", 0, kDefaults},
        {"malformed", R"({"ServerConfiguration":{"mServerPlayCount":"3"})", 0, kDefaults},
        {"empty", "", 0, kDefaults},
        {"missing", nullptr, 0, kDefaults},
        {"server error", R"({"ServerConfiguration":{"mServerPlayCount":"3"}})", 500, kDefaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdData::destroyInstance();
        server_->clearFaults();
        server_->clearRequests();
        // The file of the previous case would otherwise still be served in the case that expects
        // none.
        nettest::fs::remove(nettest::fs::path(root_.dir()) / kConfigPath);
        if (c.body) serve(kConfigPath, c.body);
        if (c.failStatus > 0) {
            rbtools::FaultPlan fault;
            // One failure is enough, because the single expected request below shows that the
            // configuration is not asked for again.
            fault.failTimes = 1;
            fault.failStatus = c.failStatus;
            server_->setFault(kConfigPath, fault);
        }
        // Reading the values here also creates the new instance, before any request is made.
        EXPECT_EQ(pacing(), kDefaults);
        clearLog();
        fetchConfiguration();
        EXPECT_EQ(pacing(), c.expected);
        EXPECT_EQ(requestedPaths(), std::vector<std::string>{kConfigPath});
        // The logged address has the signing minute straight after the base URL.
        EXPECT_TRUE(logged("AdData--------0: " + server_->baseUrl() + "202612221900/"));
    }
}

TEST_F(AdDataTest, RefusedSignatureKeepsTheDefaults) {
    serve(kConfigPath, R"({"ServerConfiguration":{"mServerPlayCount":"3"}})");
    // The client now signs with a key the server doesn't share, so the valid file is there but is
    // refused.
    AppSettings::getInstance()->setCdnSigningKey("zyxwvutsrqponmlkjihgfedcbazyxwvu");
    fetchConfiguration();
    EXPECT_EQ(pacing(), kDefaults);
    EXPECT_TRUE(logged("AdData--------2: "));
    const auto records = server_->requests();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].reason, "bad signature");
}

// With two plays per interstitial and the default 15 s: the first request is
// refused, the second granted only once 15 s have passed, then both restart.
TEST_F(AdDataTest, GameInterstitialsFollowCountAndInterval) {
    loadConfiguration(R"("mServerPlayCount":"2")");
    EXPECT_FALSE(ads()->onShowAdsGame());
    runSeconds(14);
    EXPECT_FALSE(ads()->getIsReady());
    // This refused request still counts. The next one, after the interval, is therefore granted
    // without another play in between.
    EXPECT_FALSE(ads()->onShowAdsGame());  // second request, but too early
    // 840 frames have passed; 59 more make 899, one short of the 900 frames of 15 s.
    stepFrames(kFramesPerSecond - 1);
    EXPECT_FALSE(ads()->getIsReady());
    stepFrames(1);  // 15 s since start
    EXPECT_TRUE(ads()->getIsReady());
    EXPECT_TRUE(ads()->onShowAdsGame());
    EXPECT_FALSE(ads()->getIsReady());
    // A grant clears both conditions, the ready flag and the request count.
    EXPECT_EQ(ads()->getGameRequestCount(), 0);

    runSeconds(15);
    EXPECT_FALSE(ads()->onShowAdsGame());  // the count restarted
    EXPECT_TRUE(ads()->onShowAdsGame());

    // A ready flag waits, without counting on, until a grant.
    runSeconds(40);
    EXPECT_TRUE(ads()->getIsReady());
    // The timer stops at the interval instead of reaching 40 s, so waiting longer earns no second
    // grant.
    EXPECT_FLOAT_EQ(ads()->getElapsedTime(), 15.0f);
}

TEST_F(AdDataTest, ZeroPlayCountDisablesGameInterstitials) {
    loadConfiguration(R"("mServerPlayCount":"0","mServerAdTime":"1")");
    runSeconds(30);
    // With a 1 s interval the timer is long satisfied, so the refusals below come from the zero
    // count alone.
    ASSERT_TRUE(ads()->getIsReady());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(ads()->onShowAdsGame()) << i;
    // A refusal doesn't use up the ready flag.
    EXPECT_TRUE(ads()->getIsReady());
}

TEST_F(AdDataTest, TabInterstitialsNeedTheSwitchTheIntervalAndTheDailyLimit) {
    struct Case {
        const char* members;
        int grants;  // of four tab switches, each 10 s apart
    };
    // The 5 s interval is shorter than the 10 s between switches, so time blocks none of the four.
    // The first two cases fail on the switch and on a limit of 0, the third stops after two
    // grants, and the limit of 9 lets all four through.
    const Case cases[] = {
        {R"("mServerMainTab":"0","mServerMainTabLimit":"5","mServerAdTime":"5")", 0},
        {R"("mServerMainTab":"1","mServerMainTabLimit":"0","mServerAdTime":"5")", 0},
        {R"("mServerMainTab":"1","mServerMainTabLimit":"2","mServerAdTime":"5")", 2},
        {R"("mServerMainTab":"1","mServerMainTabLimit":"9","mServerAdTime":"5")", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        AdData::destroyInstance();
        // The count outlives the instance in the store. It is cleared before loadConfiguration
        // creates the next one, or the grants of the previous case would use up this case's limit.
        engine::SettingsStore::getInstance()->setIntegerForKey("mCurMainTabLimit", 0);
        loadConfiguration(c.members);
        EXPECT_FALSE(ads()->onShowAdsTab());  // not ready at start
        int grants = 0;
        for (int i = 0; i < 4; ++i) {
            runSeconds(10);
            if (ads()->onShowAdsTab()) {
                ++grants;
                EXPECT_FALSE(ads()->getIsReady());
                EXPECT_FALSE(ads()->onShowAdsTab());  // the interval restarted
            }
        }
        EXPECT_EQ(grants, c.grants);
        EXPECT_EQ(ads()->getCurMainTabLimit(), c.grants);
        // Each grant is written to the store as well, so a restart on the same day can't reset the
        // limit.
        EXPECT_EQ(engine::SettingsStore::getInstance()->getIntegerForKey("mCurMainTabLimit"), c.grants);
    }
}

// Game and tab adverts share the interval but not the counters. The tab grant leaves the game
// count at 1 and restarts the timer, so the next game request brings the count to 2 but has to
// wait another 15 s.
TEST_F(AdDataTest, TabGrantLeavesTheGameCountAlone) {
    loadConfiguration(R"("mServerMainTab":"1","mServerMainTabLimit":"3","mServerPlayCount":"2")");
    EXPECT_FALSE(ads()->onShowAdsGame());
    runSeconds(15);
    EXPECT_TRUE(ads()->onShowAdsTab());
    EXPECT_EQ(ads()->getGameRequestCount(), 1);
    EXPECT_FALSE(ads()->onShowAdsGame());  // count reached, but the interval restarted
    runSeconds(15);
    EXPECT_TRUE(ads()->onShowAdsGame());
}

TEST_F(AdDataTest, NewPlayerInterstitialsCountOnlyRequests) {
    // With a count of 3, requests one and two are refused, and three and four are granted although
    // no time has passed. The game counter stays at 0, so the two kinds don't add up.
    loadConfiguration(R"("mServerNuPlayCount":"3")");
    EXPECT_FALSE(ads()->onShowAdsNewUser());
    EXPECT_FALSE(ads()->onShowAdsNewUser());
    EXPECT_TRUE(ads()->onShowAdsNewUser());  // not ready, still granted
    EXPECT_TRUE(ads()->onShowAdsNewUser());  // the count never restarts
    EXPECT_EQ(ads()->getNewUserRequestCount(), 4);
    EXPECT_FALSE(ads()->getIsReady());
    EXPECT_EQ(ads()->getGameRequestCount(), 0);
}

TEST_F(AdDataTest, NewDayResetsTheDailyTabCount) {
    // The day of the year counts from zero: 22 December is day 356 of a common year, hence 355.
    const int today = engine::Clock::localTime().yearDay;  // 22 December: 355
    ASSERT_EQ(today, 355);
    struct Case {
        int storedDay;
        int storedCount;
        int expectedCount;
    };
    // Any stored day that differs from today clears the count, a later one included: day 356 with
    // 3 grants gives 0, as a device clock set back would.
    const Case cases[] = {{today, 2, 2}, {today - 1, 2, 0}, {0, 1, 0}, {today + 1, 3, 0}};
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedDay);
        AdData::destroyInstance();
        // Both values must be stored before the first ads() call below, since the instance reads
        // them when it is created.
        store->setIntegerForKey("mCurDay", c.storedDay);
        store->setIntegerForKey("mCurMainTabLimit", c.storedCount);
        EXPECT_EQ(ads()->getCurMainTabLimit(), c.expectedCount);
        EXPECT_EQ(ads()->getCurDay(), today);
        EXPECT_EQ(store->getIntegerForKey("mCurDay"), today);
        EXPECT_EQ(store->getIntegerForKey("mCurMainTabLimit"), c.expectedCount);
    }
}

}  // namespace

/*
 * Runs the start-up update check against a real local content server and judges it by the statuses
 * it posts, the paths requested and the files and version left behind. A check posts 1 first, then
 * 0 when nothing is to be fetched or the list is unusable; otherwise 2, followed by 3 on success
 * or -1 on failure. The checker is a singleton whose versions live in the settings store, so tests
 * drop the instance to imitate a new start while the stored version carries over. Server requests
 * and faults also outlast a check and are reset between cases.
 */
#include "Classes/net/UpdateCheckManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetTestEnv.h"
#include "tools/content_server/FaultPlan.h"

namespace {

using nettest::NetTest;
using Statuses = std::vector<int>;

// Adds the check itself to the shared server, clock and scratch folders of NetTest, which also
// records each posted status in statuses_.
class UpdateCheckTest : public NetTest {
protected:
    // Fetched afresh on each use, because tests destroy the instance midway and a kept pointer
    // would dangle.
    UpdateCheckManager* checker() { return UpdateCheckManager::getInstance(); }

    // One start-up check of the English folder, run to its final status.
    void runCheck(const std::string& folder = "english") {
        // The wait ends as soon as statuses_ holds a final status, so one left from an earlier
        // check would end it at once.
        statuses_.clear();
        checker()->onServerConfiguration("checkList.html", folder, "", "");
        // A failed assertion here returns from this helper only; the calling test carries on with
        // its own checks.
        ASSERT_TRUE(stepUntilFinalStatus()) << "no final status";
    }
};

TEST_F(UpdateCheckTest, ListAtTheStoredVersionFetchesNothing) {
    // The list is at version 5. Stored 5 is the equal case and stored 6 the newer one, which must
    // not be lowered to 5.
    for (int stored : {5, 6}) {
        SCOPED_TRACE(stored);
        UpdateCheckManager::destroyInstance();
        server_->clearRequests();
        checker()->setVersionCode("english", stored);
        serve("english/checkList.html", R"({"versionCode":5,"checkList":[{"name":"a.csv","code":5}]})");
        serve("english/a.csv", "a");
        runCheck();
        EXPECT_EQ(statuses_, (Statuses{1, 0}));
        EXPECT_EQ(requestedPaths(), std::vector<std::string>{"english/checkList.html"});
        EXPECT_FALSE(nettest::fs::exists(local("song/english/a.csv")));
        EXPECT_EQ(checker()->getVersionCode("english"), stored);
        EXPECT_EQ(checker()->getLanguageString(), "english");
        // The logged address carries the signing time, 202612221900, which is the fixed clock's
        // 11:00 UTC moved on by eight hours.
        EXPECT_TRUE(logged("SongListData--------0: " + server_->baseUrl() + "202612221900/"));
    }
}

// Stored version 4, list version 5: a file changed in this version (or later)
// is fetched even when present; an older or unversioned one only when missing.
TEST_F(UpdateCheckTest, VersionAndCodeRulesChooseTheFiles) {
    checker()->setVersionCode("english", 4);
    // The last three entries have no usable name: it is absent, a number, or the entry is no
    // object. They are passed over without spoiling the rest of the list.
    serve("english/checkList.html", R"({"versionCode":5,"checkList":[
        {"name":"changed.csv","code":5},
        {"name":"later.csv","code":6},
        {"name":"old_present.csv","code":3},
        {"name":"old_missing.csv","code":3},
        {"name":"plain_present.csv"},
        {"name":"plain_missing.csv"},
        {"code":5},
        {"name":7},
        "not an object"
    ]})");
    for (const char* name : {"changed.csv", "later.csv", "old_present.csv", "old_missing.csv",
                             "plain_present.csv", "plain_missing.csv"}) {
        serve(std::string("english/") + name, std::string("new ") + name);
    }
    // Only old_missing.csv and plain_missing.csv are absent on disk. The text "old" shows
    // afterwards which of the present files were overwritten.
    for (const char* name : {"changed.csv", "later.csv", "old_present.csv", "plain_present.csv"}) {
        nettest::writeFile(local(std::string("song/english/") + name), "old");
    }

    runCheck();
    EXPECT_EQ(statuses_, (Statuses{1, 2, 3}));
    // Files are requested one after another in list order. old_present.csv (code 3, below stored
    // version 4) and plain_present.csv (no code) are not asked for, since both exist.
    EXPECT_EQ(requestedPaths(),
              (std::vector<std::string>{"english/checkList.html", "english/changed.csv", "english/later.csv",
                                        "english/old_missing.csv", "english/plain_missing.csv"}));
    EXPECT_EQ(nettest::readFile(local("song/english/changed.csv")), "new changed.csv");
    EXPECT_EQ(nettest::readFile(local("song/english/old_missing.csv")), "new old_missing.csv");
    EXPECT_EQ(nettest::readFile(local("song/english/old_present.csv")), "old");
    EXPECT_EQ(nettest::readFile(local("song/english/plain_present.csv")), "old");
    EXPECT_EQ(checker()->getVersionCode("english"), 5);
    // The version is also written to the settings store under a key built from the folder name,
    // which is what the restart below relies on.
    EXPECT_EQ(engine::SettingsStore::getInstance()->getIntegerForKey("check_list_english_versioncode"), 5);

    // The next start finds the list installed.
    UpdateCheckManager::destroyInstance();
    server_->clearRequests();
    runCheck();
    // Version 5 is now stored and the list still says 5, so the list is the only request.
    EXPECT_EQ(statuses_, (Statuses{1, 0}));
    EXPECT_EQ(requestedPaths().size(), 1u);
}

TEST_F(UpdateCheckTest, UnusableListPostsZero) {
    struct Case {
        const char* name;
        const char* body;  // null: no list on the server
        int failStatus;    // >0: the server answers with this error status
    };
    // Each body breaks one condition: it must parse, have an object at the root, a numeric
    // versionCode and a non-empty checkList array. The server error row has a valid body, so the
    // 503 alone must stop it.
    const Case cases[] = {
        {"missing", nullptr, 0},
        {"server error", R"({"versionCode":5,"checkList":[{"name":"a.csv"}]})", 503},
        {"empty body", "", 0},
        {"malformed", R"({"versionCode":5,"checkList":[{"name":"a.csv"})", 0},
        {"array root", R"([{"versionCode":5}])", 0},
        {"no version", R"({"checkList":[{"name":"a.csv"}]})", 0},
        {"text version", R"({"versionCode":"5","checkList":[{"name":"a.csv"}]})", 0},
        {"no list", R"({"versionCode":5})", 0},
        {"empty list", R"({"versionCode":5,"checkList":[]})", 0},
        {"list not an array", R"({"versionCode":5,"checkList":{"name":"a.csv"}})", 0},
    };
    // The listed file can be fetched, so a list wrongly accepted would show up as a request for
    // it.
    serve("english/a.csv", "a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateCheckManager::destroyInstance();
        server_->clearFaults();
        server_->clearRequests();
        // Takes away the previous case's list, so that the row with a null body really meets a
        // missing one. Removing a file that is not there is no error.
        nettest::fs::remove(nettest::fs::path(root_.dir()) / "english/checkList.html");
        if (c.body) serve("english/checkList.html", c.body);
        if (c.failStatus > 0) {
            rbtools::FaultPlan fault;
            // Only one request fails. A retry of the list would succeed and fetch a.csv, so the
            // expected 0 also shows that the list, unlike the files, gets a single attempt.
            fault.failTimes = 1;
            fault.failStatus = c.failStatus;
            server_->setFault("english/checkList.html", fault);
        }
        runCheck();
        EXPECT_EQ(statuses_, (Statuses{1, 0}));
        EXPECT_EQ(requestCount("english/a.csv"), 0);
        // The version stays at 0, so a later start with a good list is not held back.
        EXPECT_EQ(checker()->getVersionCode("english"), 0);
    }
}

// The whole name goes into the request, but only deep.csv goes into the local path, so no
// subfolder is created.
TEST_F(UpdateCheckTest, NestedNameIsStoredUnderItsLastComponent) {
    serve("english/checkList.html", R"({"versionCode":2,"checkList":[{"name":"sub/dir/deep.csv"}]})");
    serve("english/sub/dir/deep.csv", "deep");
    runCheck();
    EXPECT_EQ(statuses_, (Statuses{1, 2, 3}));
    EXPECT_EQ(requestCount("english/sub/dir/deep.csv"), 1);
    EXPECT_EQ(nettest::readFile(local("song/english/deep.csv")), "deep");
    EXPECT_FALSE(nettest::fs::exists(local("song/english/sub")));

    // A newer list that leaves the file unchanged finds it where it was stored.
    serve("english/checkList.html",
          R"({"versionCode":3,"checkList":[{"name":"sub/dir/deep.csv","code":2}]})");
    UpdateCheckManager::destroyInstance();
    server_->clearRequests();
    runCheck();
    // Version 3 is newer than the stored 2, yet the entry's code 2 is not and the file is found as
    // deep.csv. With nothing to fetch the check posts 0, not 3.
    EXPECT_EQ(statuses_, (Statuses{1, 0}));
    EXPECT_EQ(requestCount("english/sub/dir/deep.csv"), 0);
}

// With no folder, neither the request path nor the local path gets an extra component or slash,
// and the version is kept under the empty name.
TEST_F(UpdateCheckTest, EmptyFolderChecksTheRoot) {
    serve("checkList.html", R"({"versionCode":1,"checkList":[{"name":"top.csv"}]})");
    serve("top.csv", "top");
    runCheck("");
    EXPECT_EQ(statuses_, (Statuses{1, 2, 3}));
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"checkList.html", "top.csv"}));
    EXPECT_EQ(nettest::readFile(local("song/top.csv")), "top");
    EXPECT_EQ(checker()->getVersionCode(""), 1);
}

// Each file gets three attempts; a success resets the count for the next one.
TEST_F(UpdateCheckTest, FailuresRetryThenStop) {
    struct Case {
        int failTimes;
        Statuses expected;
        int attemptsOfB;
        bool cFetched;
        int version;
    };
    // With two failures the third attempt at b.csv succeeds, c.csv follows and version 7 is
    // stored. With three or five the check gives up after the third attempt, posts -1, never asks
    // for c.csv and leaves the version at 0.
    const Case cases[] = {
        {2, {1, 2, 3}, 3, true, 7},
        {3, {1, 2, -1}, 3, false, 0},
        {5, {1, 2, -1}, 3, false, 0},
    };
    serve("english/checkList.html",
          R"({"versionCode":7,"checkList":[{"name":"a.csv"},{"name":"b.csv"},{"name":"c.csv"}]})");
    for (const char* name : {"a.csv", "b.csv", "c.csv"}) serve(std::string("english/") + name, name);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failTimes);
        UpdateCheckManager::destroyInstance();
        // The first case stores 7, which outlives the instance; without this reset the next case
        // would take the list as installed and fetch nothing.
        checker()->setVersionCode("english", 0);
        // Files without a code are fetched only when missing, so those of the previous case have
        // to go.
        nettest::fs::remove_all(local("song"));
        server_->clearRequests();
        rbtools::FaultPlan fault;
        fault.failTimes = c.failTimes;
        server_->setFault("english/b.csv", fault);
        runCheck();
        stepFrames(30);  // nothing further arrives
        EXPECT_EQ(statuses_, c.expected);
        EXPECT_EQ(requestCount("english/a.csv"), 1);
        EXPECT_EQ(requestCount("english/b.csv"), c.attemptsOfB);
        EXPECT_EQ(requestCount("english/c.csv"), c.cFetched ? 1 : 0);
        EXPECT_TRUE(nettest::fs::exists(local("song/english/a.csv")));  // kept after a failure
        // b.csv exists in exactly the case where the check got as far as c.csv, so the same flag
        // serves for both.
        EXPECT_EQ(nettest::fs::exists(local("song/english/b.csv")), c.cFetched);
        EXPECT_EQ(checker()->getVersionCode("english"), c.version);
        EXPECT_TRUE(logged("downloadData errorStr "));
    }
}

TEST_F(UpdateCheckTest, WrongSignatureIsRefused) {
    serve("english/checkList.html", R"({"versionCode":1,"checkList":[{"name":"a.csv"}]})");
    serve("english/a.csv", "a");
    // The server knows only the key from the set-up, so a request signed with this one does not
    // match.
    AppSettings::getInstance()->setCdnSigningKey("zyxwvutsrqponmlkjihgfedcbazyxwvu");
    runCheck();
    EXPECT_EQ(statuses_, (Statuses{1, 0}));
    const auto records = server_->requests();
    // One record means that the refused list was not asked for again.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].status, 403);
    EXPECT_EQ(records[0].reason, "bad signature");

    // Explicit arguments win over the settings.
    UpdateCheckManager::destroyInstance();
    statuses_.clear();
    // The settings still hold the wrong key, so success here can only come from the key passed in.
    checker()->onServerConfiguration("checkList.html", "english", server_->baseUrl(), nettest::kKey);
    ASSERT_TRUE(stepUntilFinalStatus());
    EXPECT_EQ(statuses_, (Statuses{1, 2, 3}));
}

// Names from the network never leave the language folder, neither on the
// server nor on disk.
TEST_F(UpdateCheckTest, UnsafeNamesAreSkipped) {
    serve("english/checkList.html", std::string(R"({"versionCode":3,"checkList":[
        {"name":""},
        {"name":"/etc/passwd"},
        {"name":"../escape.csv"},
        {"name":"sub/../../escape.csv"},
        {"name":"sub/.."},
        {"name":"."},
        {"name":"sub/"},
        {"name":"a//b.csv"},
        {"name":"back\\slash.csv"},
        {"name":"nul\u0000.csv"},
        {"name":"%2e%2e/escape.csv"},
        {"name":"sub/%2E%2e"},
        {"name":"good.csv"}
    ]})"));
    // A real file above the language folder, so that a name climbing out would find something to
    // fetch.
    serve("escape.csv", "outside");
    serve("english/good.csv", "good");
    runCheck();
    // Skipped names do not count as failures: good.csv is still fetched and the check ends with 3.
    EXPECT_EQ(statuses_, (Statuses{1, 2, 3}));
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"english/checkList.html", "english/good.csv"}));
    EXPECT_EQ(nettest::listFiles(local("song")), std::vector<std::string>{"english/good.csv"});
    EXPECT_FALSE(nettest::fs::exists(local("escape.csv")));
    EXPECT_TRUE(logged("SongListData: skipped unsafe name \"../escape.csv\""));

    struct Row {
        const char* name;
        bool safe;
    };
    // Only a whole component of two dots is refused, so ..a.csv and a.. pass. Encoded dots,
    // slashes, backslashes and zero bytes count like plain ones, while a%20b.csv is harmless.
    const Row rows[] = {{"a.csv", true},     {"dir/a.csv", true},   {"a%20b.csv", true}, {"..a.csv", true},
                        {"a..", true},       {"", false},           {"/a.csv", false},   {"..", false},
                        {"dir/../a", false}, {"dir\\a.csv", false}, {"%2e%2e", false},   {"dir/%2f", false},
                        {"%5c", false},      {"%00", false},        {"a/", false}};
    for (const Row& row : rows) {
        EXPECT_EQ(UpdateCheckManager::isSafeListName(row.name, nullptr), row.safe) << row.name;
    }
}

// A second check abandons the first: the first one's download, ending later,
// no longer counts.
TEST_F(UpdateCheckTest, NewCheckAbandonsTheRunningOne) {
    serve("english/checkList.html", R"({"versionCode":1,"checkList":[{"name":"slow.csv"}]})");
    serve("english/slow.csv", "slow");
    serve("english/fast.csv", "fast");
    rbtools::FaultPlan stall;
    stall.stallSeconds = 1.5;
    server_->setFault("english/slow.csv", stall);
    checker()->onServerConfiguration("checkList.html", "english", "", "");
    // Statuses 1 and 2 are in, so the first check has accepted its list and moved on to slow.csv.
    ASSERT_TRUE(stepUntil([this] { return statuses_.size() == 2; }));

    serve("english/checkList.html", R"({"versionCode":2,"checkList":[{"name":"fast.csv"}]})");
    checker()->onServerConfiguration("checkList.html", "english", "", "");
    // The condition never holds, so this simply runs frames for three seconds, twice the 1.5
    // second stall.
    stepUntil([] { return false; }, std::chrono::seconds(3));  // the slow download ends meanwhile
    // The first check adds only its 1 and 2. Were its download still counted, another status could
    // follow or version 1 could replace 2.
    EXPECT_EQ(statuses_, (Statuses{1, 2, 1, 2, 3}));
    EXPECT_EQ(checker()->getVersionCode("english"), 2);
    EXPECT_EQ(nettest::readFile(local("song/english/fast.csv")), "fast");
}

// A check abandoned mid-download (the instance dropped) calls nothing back.
TEST_F(UpdateCheckTest, DroppedWhileDownloadingStaysSilent) {
    serve("english/checkList.html", R"({"versionCode":1,"checkList":[{"name":"slow.csv"}]})");
    serve("english/slow.csv", std::string(4096, 'x'));
    rbtools::FaultPlan stall;
    // Far longer than the test runs, so the transfer cannot end by itself before the instance is
    // dropped.
    stall.stallSeconds = 30;
    server_->setFault("english/slow.csv", stall);
    checker()->onServerConfiguration("checkList.html", "english", "", "");
    ASSERT_TRUE(stepUntil([this] { return statuses_.size() == 2; }));
    // Two statuses could also be 1 and 0, which would mean that no download had started.
    ASSERT_EQ(statuses_, (Statuses{1, 2}));
    stepUntil([] { return false; }, std::chrono::seconds(1));  // the transfer is under way
    UpdateCheckManager::destroyInstance();
    // Gives a late callback frames in which to arrive; neither a status nor a file may come of it.
    stepFrames(60);
    EXPECT_EQ(statuses_, (Statuses{1, 2}));
    EXPECT_FALSE(nettest::fs::exists(local("song/english/slow.csv")));
}

}  // namespace

/*
 * Checks two limits of the update check: a name listed several times is fetched once, and a check
 * list above the size limit is dropped unread. Each test serves a list, runs the check to its
 * final status and compares the recorded statuses with the requests that reached the server. A
 * complete run gives 1, 2, 3 and a refused list gives 1, 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/net/UpdateCheckManager.h"
#include "NetTestEnv.h"

namespace {

using nettest::NetTest;
using Statuses = std::vector<int>;

class CheckListLimits : public NetTest {
protected:
    UpdateCheckManager* checker() { return UpdateCheckManager::getInstance(); }

    void runCheck() {
        statuses_.clear();
        checker()->onServerConfiguration("checkList.html", "english", "", "");
        ASSERT_TRUE(stepUntilFinalStatus()) << "no final status";
    }
};

TEST_F(CheckListLimits, ANameListedAgainIsFetchedOnce) {
    // The repeats of a.csv differ in their code member, which doesn't make them separate entries.
    // The first mention fixes the place in the download order.
    serve("english/checkList.html", R"({"versionCode":2,"checkList":[
        {"name":"a.csv"},{"name":"b.csv","code":2},{"name":"a.csv","code":2},{"name":"a.csv"}]})");
    serve("english/a.csv", "a");
    serve("english/b.csv", "b");
    runCheck();
    EXPECT_EQ(statuses_, (Statuses{1, 2, 3}));
    EXPECT_EQ(requestedPaths(),
              (std::vector<std::string>{"english/checkList.html", "english/a.csv", "english/b.csv"}));
    EXPECT_EQ(checker()->getDownloadList(), (std::vector<std::string>{"a.csv", "b.csv"}));
    EXPECT_TRUE(logged("SongListData: \"a.csv\" listed again; fetched once"));
}

TEST_F(CheckListLimits, ACheckListLargerThanTheLimitIsNotRead) {
    const std::string list = R"({"versionCode":2,"checkList":[{"name":"a.csv"}]})";
    serve("english/a.csv", "a");
    // The same list, padded with blanks to the limit and one byte past it.
    for (const size_t size :
         {UpdateCheckManager::kMaxCheckListBytes, UpdateCheckManager::kMaxCheckListBytes + 1}) {
        SCOPED_TRACE(size);
        // A new checker and no local a.csv, so that the second size can't pass or fail on what the
        // first one left behind.
        UpdateCheckManager::destroyInstance();
        server_->clearRequests();
        nettest::fs::remove(local("song/english/a.csv"));
        // Blanks after the closing brace are valid JSON, so both texts parse alike and differ only
        // in length.
        serve("english/checkList.html", list + std::string(size - list.size(), ' '));
        runCheck();
        if (size <= UpdateCheckManager::kMaxCheckListBytes) {
            EXPECT_EQ(statuses_, (Statuses{1, 2, 3}));
        } else {
            EXPECT_EQ(statuses_, (Statuses{1, 0}));
            // The files named in the refused list are not asked for.
            EXPECT_EQ(requestedPaths(), std::vector<std::string>{"english/checkList.html"});
            EXPECT_FALSE(nettest::fs::exists(local("song/english/a.csv")));
            EXPECT_TRUE(logged("SongListData--------2: response larger than 1048576 bytes"));
        }
    }
}

}  // namespace
